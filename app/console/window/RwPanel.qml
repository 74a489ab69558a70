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
