import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Ui

// The team screen: who holds which key with which role, what each role sees, the door, and the form that
// adds a person. Every action only prepares a command card.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    // The add-person form, for whoever fills it in from outside the screen.
    readonly property alias forma: stan

    RwZespolStan {
        id: stan
        reruvu: screen.reruvu
    }

    width: parent ? parent.width : 1000
    implicitHeight: stan.gotowy ? Math.max(left.implicitHeight, form.height) : waiting.implicitHeight
    height: implicitHeight

    RwCzeka {
        id: waiting
        rw: screen.rw
        visible: !stan.gotowy
        width: screen.width
    }
    Row {
        visible: stan.gotowy
        spacing: 36
        Column {
            id: left
            width: screen.width - 36 - 340
            spacing: 28
            // A row's open menu lies over everything after it.
            z: 1

            RwNaglowek {
                rw: screen.rw
                zdanie: stan.zdanie
                pod: stan.pod
                alarm: stan.drzwi
            }
            RwDzial {
                id: people
                z: 1
                rw: screen.rw
                width: left.width
                tytul: tx("Ludzie i klucze")
                readonly property real rest: width - 150 - 110 - 100 - 28 - 4 * 12
                RwWiersz {
                    id: peopleHead
                    rw: screen.rw
                    width: people.width
                    glowka: true
                    Repeater {
                        model: [{ t: tx("Kto"), w: 150 }, { t: tx("Urządzenie"), w: people.rest },
                                { t: tx("Klucz"), w: 110 }, { t: tx("Ostatnio"), w: 100, r: true }, { t: "", w: 28 }]
                        RwText {
                            required property var modelData
                            rw: screen.rw
                            width: modelData.w
                            horizontalAlignment: modelData.r ? Text.AlignRight : Text.AlignLeft
                            text: modelData.t
                            font.pixelSize: peopleHead.fontSize
                            font.weight: peopleHead.fontWeight
                            color: peopleHead.ink
                        }
                    }
                }
                Repeater {
                    model: stan.osobyWiersze
                    RwWiersz {
                        id: row
                        required property var modelData
                        rw: screen.rw
                        width: people.width
                        implicitHeight: Math.max(34, who.implicitHeight + 8)
                        opacity: modelData.odwolany ? 0.5 : 1
                        // An open menu lies over the rows below.
                        z: menu.visible ? 10 : 0
                        Column {
                            id: who
                            width: 150
                            spacing: 1
                            RwText {
                                rw: screen.rw
                                width: parent.width
                                text: row.modelData.imie
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                // A long name takes another line rather than lose its end.
                                wrapMode: Text.Wrap
                            }
                            RwDrobny { rw: screen.rw; tekst: row.modelData.rola }
                        }
                        RwText {
                            rw: screen.rw; width: people.rest; text: row.modelData.urzadzenie; font.pixelSize: 13
                            color: screen.rw.tusz2; elide: Text.ElideRight
                        }
                        RwText {
                            rw: screen.rw; width: 110; text: row.modelData.klucz; font.family: Paper.monoFamily
                            font.pixelSize: 12
                        }
                        RwText {
                            rw: screen.rw; width: 100; horizontalAlignment: Text.AlignRight; cyfry: true
                            text: row.modelData.ostatnio; font.pixelSize: 13
                            color: row.modelData.odwolany ? screen.rw.alarm : screen.rw.tusz3
                        }
                        Item {
                            id: dots
                            width: 28
                            height: 28
                            // The keys reach the button as they do the kit's others, once each; a revoked key
                            // has no button, only its empty place, which neither the keys nor a screen reader
                            // find.
                            activeFocusOnTab: !row.modelData.odwolany
                            Accessible.ignored: row.modelData.odwolany
                            Keys.onSpacePressed: event => { if (!event.isAutoRepeat) open() }
                            Keys.onReturnPressed: event => { if (!event.isAutoRepeat) open() }
                            Keys.onEnterPressed: event => { if (!event.isAutoRepeat) open() }
                            Accessible.role: Accessible.ButtonMenu
                            Accessible.name: row.modelData.menu
                            Accessible.onPressAction: open()
                            /// Opens the menu with its first entry under the arrows.
                            function open() {
                                if (row.modelData.odwolany)
                                    return
                                menu.rolesOpen = false
                                menu.visible = true
                                menu.otworz(0)
                            }
                            /// Closes the menu; the button takes back the keys that the menu held.
                            function close() {
                                const held = menu.activeFocus || roles.activeFocus
                                menu.visible = false
                                if (held)
                                    dots.forceActiveFocus(Qt.OtherFocusReason)
                            }
                            Symbol {
                                visible: !row.modelData.odwolany
                                anchors.centerIn: parent
                                name: "ellipsis"
                                size: 13
                                weight: Font.DemiBold
                                color: screen.rw.tusz2
                            }
                            RwObwodka { rw: screen.rw; zaokraglenie: 8 }
                            MouseArea {
                                objectName: "menuRzedu"
                                anchors.fill: parent
                                enabled: !row.modelData.odwolany
                                cursorShape: Qt.PointingHandCursor
                                onClicked: menu.visible ? dots.close() : dots.open()
                            }
                            // A click anywhere but on the menu closes it, as it would any pull-down.
                            MouseArea {
                                visible: menu.visible
                                x: -5000
                                y: -5000
                                width: 10000
                                height: 10000
                                onClicked: dots.close()
                            }
                            // The row's menu, a pull-down under its button: the roles the person may get
                            // in a submenu that opens towards the page, then revoking the key.
                            RwMenu {
                                id: menu
                                objectName: "menu"
                                property bool rolesOpen: false
                                rw: screen.rw
                                podmenu: roles
                                visible: false
                                x: parent.width - width
                                y: parent.height
                                width: 190
                                onLeave: dots.close()
                                onPorzuc: dots.close()
                                // The submenu opens towards the page, so the left arrow opens it.
                                Keys.onLeftPressed: if (current === 0) changeRole.chosen()
                                RwMenuPozycja {
                                    id: changeRole
                                    objectName: "zmienRole"
                                    rw: screen.rw
                                    tekst: tx("Zmień rolę")
                                    koniec: 24
                                    lit: menu.rolesOpen
                                    onEntered: menu.rolesOpen = true
                                    onChosen: {
                                        menu.rolesOpen = true
                                        roles.otworz(0)
                                    }
                                    Symbol {
                                        anchors.right: parent.right
                                        anchors.rightMargin: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "chevron.left"
                                        size: 11
                                        weight: Font.DemiBold
                                        color: screen.rw.tusz3
                                    }
                                }
                                Item {
                                    width: parent.width
                                    height: 9
                                    Rectangle {
                                        anchors.verticalCenter: parent.verticalCenter
                                        x: 4
                                        width: parent.width - 8
                                        height: 1
                                        color: screen.rw.kreska2
                                    }
                                }
                                RwMenuPozycja {
                                    objectName: "odwolaj"
                                    rw: screen.rw
                                    koniec: 24
                                    tekst: tx("Odwołaj klucz")
                                    onEntered: menu.rolesOpen = false
                                    onChosen: {
                                        dots.close()
                                        stan.odwolaj(row.modelData.kluczId)
                                    }
                                }
                            }
                            // The submenu, beside its entry on the side of the page.
                            RwMenu {
                                id: roles
                                objectName: "role"
                                rw: screen.rw
                                visible: menu.visible && menu.rolesOpen
                                // Escape or the arrow back towards the menu closes the submenu alone.
                                onLeave: {
                                    menu.rolesOpen = false
                                    menu.forceActiveFocus(Qt.OtherFocusReason)
                                }
                                Keys.onRightPressed: leave()
                                onPorzuc: dots.close()
                                x: menu.x - width + 4
                                y: menu.y + 6 + changeRole.y
                                width: 170
                                Repeater {
                                    model: row.modelData.role
                                    RwMenuPozycja {
                                        required property var modelData
                                        objectName: "rola-" + modelData.klucz
                                        rw: screen.rw
                                        koniec: 24
                                        tekst: modelData.nazwa
                                        onChosen: {
                                            dots.close()
                                            stan.zmienRole(row.modelData.kluczId, modelData.klucz)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            RwDzial {
                id: rights
                rw: screen.rw
                width: left.width
                tytul: tx("Kto co widzi")
                readonly property real cell: (width - 170) / 4
                Row {
                    height: 28
                    Item { width: 170; height: 28 }
                    Repeater {
                        model: stan.roleNazwy
                        RwText {
                            required property string modelData
                            rw: screen.rw
                            width: rights.cell
                            height: 28
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: modelData
                            // Eleven and a half, rounded up as the console's half sizes are.
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: screen.rw.tusz3
                        }
                    }
                }
                Repeater {
                    model: stan.prawa
                    Item {
                        id: grid
                        required property var modelData
                        width: rights.width
                        height: 30
                        Rectangle { width: parent.width; height: 1; color: screen.rw.kreska2 }
                        Row {
                            height: 30
                            RwText {
                                rw: screen.rw; width: 170; height: 30; verticalAlignment: Text.AlignVCenter
                                text: grid.modelData.etykieta; font.pixelSize: 13
                            }
                            Repeater {
                                model: grid.modelData.znaki
                                Item {
                                    id: mark
                                    required property string modelData
                                    width: rights.cell
                                    height: 30
                                    // The cell is read as its mark: a check mark as the word it stands for.
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: mark.modelData === "tak" ? tx("tak") : mark.modelData
                                    Accessible.ignored: mark.modelData === ""
                                    Symbol {
                                        visible: mark.modelData === "tak"
                                        anchors.centerIn: parent
                                        name: "checkmark"
                                        size: 12
                                        weight: Font.DemiBold
                                        color: screen.rw.tusz
                                    }
                                    RwText {
                                        visible: mark.modelData !== "tak"
                                        rw: screen.rw
                                        anchors.centerIn: parent
                                        text: mark.modelData
                                        font.pixelSize: 12
                                        color: screen.rw.tusz2
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
            RwDzial {
                id: doors
                rw: screen.rw
                width: left.width
                tytul: tx("Drzwi")
                RwPolecenieWiersz {
                    rw: screen.rw
                    width: doors.width
                    tytul: stan.drzwi ? tx("Otwórz drzwi") : tx("Zamknij drzwi")
                    opis: stan.drzwi ? tx("Wszyscy z zespołu znowu wchodzą swoimi kluczami.")
                                     : tx("Na wypadek zgubionego Maca: od razu wchodzą tylko klucze właściciela, trwające sesje się kończą.")
                    RwPrzycisk {
                        objectName: "drzwi"
                        rw: screen.rw
                        text: stan.drzwi ? tx("Otwórz") : tx("Zamknij")
                        rodzaj: stan.drzwi ? "tusz" : "alarm"
                        onClicked: stan.przelaczDrzwi()
                    }
                }
            }
        }
        Item {
            id: form
            width: 340
            height: card.height + 40
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: screen.rw.papier2
                border.width: 0.5
                border.color: screen.rw.kreska
            }
            Column {
                id: card
                x: 20
                y: 20
                width: 300
                spacing: 14
                RwText { rw: screen.rw; text: tx("Nowa osoba"); font.pixelSize: 17; font.weight: Font.DemiBold }
                RwText {
                    rw: screen.rw
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: tx("Poproś o klucz z jej Reruvu (Zrób klucz, potem Kopiuj). Porównajcie sześć słów na obu Macach, najlepiej na głos albo w rozmowie wideo.")
                    font.pixelSize: 13
                    color: screen.rw.tusz2
                }
                RwPole {
                    rw: screen.rw
                    width: parent.width
                    podpowiedz: tx("Klucz")
                    mono: true
                    text: stan.klucz
                    onTextChanged: stan.klucz = text
                }
                RwSzescSlow {
                    visible: stan.szescSlow.length > 0
                    rw: screen.rw
                    width: parent.width
                    slowa: stan.szescSlow
                }
                RwDrobny { visible: stan.kluczZly; rw: screen.rw; alarm: true; tekst: tx("To nie wygląda na klucz Reruvu.") }
                RwPole {
                    rw: screen.rw
                    width: parent.width
                    podpowiedz: tx("Imię")
                    text: stan.imie
                    onTextChanged: stan.imie = text
                }
                RwPole {
                    rw: screen.rw
                    width: parent.width
                    podpowiedz: tx("Urządzenie, na przykład MacBook Air")
                    text: stan.urzadzenie
                    onTextChanged: stan.urzadzenie = text
                }
                RwPrzelacznik {
                    rw: screen.rw
                    pozycje: stan.noweRole.map(r => ({ id: r.klucz, tytul: r.nazwa }))
                    wybrana: stan.rola
                    onWybierz: id => stan.rola = id
                }
                RwPrzycisk {
                    rw: screen.rw
                    width: parent.width
                    objectName: "dodaj"
                    text: tx("Dodaj")
                    pelny: true
                    enabled: stan.moznaDodac
                    onClicked: stan.dodaj()
                }
            }
        }
    }
}
