import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Console.Statistics
import Plivok.Console.Window

// The working panel: the sidebar, the header, and the chosen screen in a scroll area. The commands
// waiting for a second key come up over it when the header asks.
Item {
    id: panel
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    property bool czekajace: false

    RwBok {
        id: side
        x: 8
        y: 8
        width: 248 - 16
        height: panel.height - 16
        reruvu: panel.reruvu
        rw: panel.rw
    }
    Item {
        id: main
        x: 248
        width: panel.width - x
        height: panel.height

        RwPasek {
            id: header
            width: parent.width
            reruvu: panel.reruvu
            rw: panel.rw
            onCzekajace: panel.czekajace = true
        }
        Flickable {
            id: scroll
            y: header.height
            width: parent.width
            height: parent.height - y
            clip: true
            contentWidth: width
            contentHeight: screen.height + 4 + 32
            boundsBehavior: Flickable.StopAtBounds

            // The control that takes the keys is scrolled into view, with a little room around it.
            readonly property Item fokus: Window.activeFocusItem
            onFokusChanged: {
                let item = fokus
                while (item && item.parent !== contentItem)
                    item = item.parent
                if (!item || !fokus)
                    return
                const r = fokus.mapToItem(contentItem, 0, 0, fokus.width, fokus.height)
                const room = 16
                const most = Math.max(0, contentHeight - height)
                if (r.y - room < contentY)
                    contentY = Math.max(0, r.y - room)
                else if (r.y + r.height + room > contentY + height)
                    contentY = Math.min(most, Math.max(0, r.y + r.height + room - height))
            }
            // The paging keys, and the arrows, that nothing on the screen takes, scroll it.
            Keys.onPressed: (event) => {
                const most = Math.max(0, contentHeight - height)
                const page = Math.max(40, height - 40)
                let to = contentY
                switch (event.key) {
                case Qt.Key_PageUp: to -= page; break
                case Qt.Key_PageDown: to += page; break
                case Qt.Key_Up: to -= 40; break
                case Qt.Key_Down: to += 40; break
                case Qt.Key_Home: to = 0; break
                case Qt.Key_End: to = most; break
                default: return
                }
                contentY = Math.max(0, Math.min(most, to))
                event.accepted = true
            }
            Loader {
                id: screen
                x: 24
                y: 4
                width: scroll.width - 48
                // A screen is made afresh each time it is chosen; screens without a view show nothing.
                sourceComponent: {
                    switch (panel.reruvu ? panel.reruvu.ekran : "") {
                    case "teraz": return teraz
                    case "ruch": return ruch
                    case "maszyna": return maszyna
                    case "konta": return konta
                    case "nazwy": return nazwy
                    case "zgloszenia": return zgloszenia
                    case "naduzycia": return naduzycia
                    case "dziennik": return dziennik
                    case "zespol": return zespol
                    default: return null
                    }
                }
            }
        }
        // The scroll indicator, only while the screen is taller than its area.
        Rectangle {
            visible: scroll.contentHeight > scroll.height
            x: scroll.width - width - 3
            y: scroll.y + 2 + (scroll.height - 4 - height) * (scroll.contentY / Math.max(1, scroll.contentHeight - scroll.height))
            width: 5
            height: Math.max(24, (scroll.height - 4) * scroll.height / Math.max(1, scroll.contentHeight))
            radius: 2.5
            color: Qt.rgba(panel.rw.tusz.r, panel.rw.tusz.g, panel.rw.tusz.b, 0.25)
        }
    }
    Component {
        id: dziennik
        RwDziennikEkran { reruvu: panel.reruvu; rw: panel.rw }
    }
    Component {
        id: konta
        RwKontaEkran { reruvu: panel.reruvu; rw: panel.rw }
    }
    Component {
        id: nazwy
        RwNazwyEkran { reruvu: panel.reruvu; rw: panel.rw }
    }
    Component {
        id: zgloszenia
        RwZgloszeniaEkran { reruvu: panel.reruvu; rw: panel.rw }
    }
    Component {
        id: naduzycia
        RwNaduzyciaEkran { reruvu: panel.reruvu; rw: panel.rw }
    }
    Component {
        id: teraz
        RwTerazEkran { reruvu: panel.reruvu; rw: panel.rw }
    }
    Component {
        id: ruch
        RwRuchEkran { reruvu: panel.reruvu; rw: panel.rw }
    }
    Component {
        id: maszyna
        RwMaszynaEkran { reruvu: panel.reruvu; rw: panel.rw }
    }
    Component {
        id: zespol
        RwZespolEkran { reruvu: panel.reruvu; rw: panel.rw }
    }

    RwWarstwa {
        anchors.fill: parent
        shown: panel.czekajace
        tresc: Component {
            RwCzekajace {
                reruvu: panel.reruvu
                rw: panel.rw
                onZamknij: panel.czekajace = false
            }
        }
    }
}
