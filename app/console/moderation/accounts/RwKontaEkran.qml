import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation

// The accounts screen: an account opens only with a reason; the one the model holds is shown as its
// card beside the commands that act on it and what the console did with it before.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    /// The typed look-up and reason.
    property alias q: q.text
    property alias powod: reason.text

    function otworz() {
        stan.otworz()
    }
    /// Opens the device menu, as its button does.
    function pokazUrzadzenia() {
        menu.otwarte = true
    }

    implicitHeight: body.height
    height: implicitHeight

    RwKontaEkranStan {
        id: stan
        reruvu: screen.reruvu
    }

    Column {
        id: body
        width: screen.width
        spacing: 26

        Row {
            id: lookup
            width: parent.width
            spacing: 10
            RwPole {
                id: q
                rw: screen.rw
                width: lookup.width - reason.width - open.width - 2 * lookup.spacing
                podpowiedz: tx("@nazwa albo nazwa urządzenia")
                dalej: reason.input
                onTextChanged: stan.q = text
                onAccepted: stan.otworz()
            }
            RwPole {
                id: reason
                rw: screen.rw
                width: 300
                podpowiedz: tx("Powód, na przykład zgłoszenie #130")
                onTextChanged: stan.powod = text
                onAccepted: stan.otworz()
            }
            RwPrzycisk {
                id: open
                anchors.verticalCenter: parent.verticalCenter
                rw: screen.rw
                rodzaj: "tusz"
                text: tx("Otwórz konto")
                enabled: stan.mozna
                onClicked: stan.otworz()
            }
        }

        RwNaglowek {
            visible: !stan.jest
            rw: screen.rw
            zdanie: tx("Konto otwiera się tylko z powodem.")
            pod: tx("Każde zajrzenie zapisuje się w dzienniku razem z powodem i widzi je cały zespół.")
        }

        Row {
            visible: stan.jest
            width: parent.width
            spacing: 32
            RwKartaKonta {
                id: card
                rw: screen.rw
                stan: stan
                width: 380
                height: implicitHeight
            }
            Column {
                id: side
                width: body.width - card.width - 32
                spacing: 26

                RwDzial {
                    rw: screen.rw
                    width: side.width
                    // Its device menu lies over the history.
                    z: 1
                    tytul: tx("Polecenia")
                    Item {
                        width: side.width
                        height: detach.height
                        // The device menu lies over the rows after this one.
                        z: 1
                        RwPolecenieWiersz {
                            id: detach
                            rw: screen.rw
                            width: parent.width
                            tytul: tx("Odłącz urządzenie")
                            opis: tx("Urządzenie traci dostęp; konto i paczki zostają.")
                            RwPrzycisk {
                                id: wybierz
                                objectName: "wybierz"
                                rw: screen.rw
                                rodzaj: "cichy"
                                text: tx("Wybierz") + " \u25BE"
                                enabled: stan.urzadzenia.length > 0
                                Accessible.role: Accessible.ButtonMenu
                                Accessible.name: tx("Wybierz")
                                onClicked: menu.otwarte ? wybierz.close() : wybierz.open()
                                /// Opens the devices with the first one under the arrows.
                                function open() {
                                    menu.otwarte = true
                                    menu.otworz(0)
                                }
                                /// Closes them; the button takes back the keys when the menu held them.
                                function close() {
                                    const held = menu.activeFocus
                                    menu.otwarte = false
                                    if (held)
                                        forceActiveFocus(Qt.OtherFocusReason)
                                }
                            }
                        }
                        // While the menu is open, a click anywhere else only closes it.
                        MouseArea {
                            visible: menu.visible
                            x: -10000
                            y: -10000
                            width: 20000
                            height: 20000
                            onClicked: wybierz.close()
                        }
                        // The device menu: one entry per device, titled with its name as it is.
                        RwMenu {
                            id: menu
                            objectName: "urzadzenia"
                            property bool otwarte: false
                            rw: screen.rw
                            visible: otwarte && stan.urzadzenia.length > 0
                            onLeave: wybierz.close()
                            onPorzuc: otwarte = false
                            anchors.right: parent.right
                            y: detach.height - 8
                            width: Math.max(200, implicitWidth)
                            Repeater {
                                model: stan.urzadzenia
                                RwMenuPozycja {
                                    required property var modelData
                                    rw: screen.rw
                                    tekst: modelData.nazwa
                                    onChosen: {
                                        wybierz.close()
                                        stan.odlacz(modelData.nazwa)
                                    }
                                }
                            }
                        }
                    }
                    RwPolecenieWiersz {
                        rw: screen.rw
                        width: side.width
                        tytul: tx("Usuń konto")
                        opis: tx("Wszystkie urządzenia, paczki, kontakty i @nazwy. Wymaga drugiego klucza.")
                        RwPrzycisk {
                            objectName: "usun"
                            rw: screen.rw
                            rodzaj: "cichy"
                            text: tx("Usuń")
                            // The command names the account's devices through the first of them.
                            enabled: stan.urzadzenia.length > 0
                            onClicked: stan.usun()
                        }
                    }
                }

                RwDzial {
                    rw: screen.rw
                    width: side.width
                    tytul: tx("Historia konta w Reruvuie")
                    Repeater {
                        model: stan.historia
                        RwWiersz {
                            required property var modelData
                            rw: screen.rw
                            width: side.width
                            RwText {
                                rw: screen.rw
                                width: 64
                                text: modelData.dzien
                                cyfry: true
                                font.pixelSize: 13
                                color: screen.rw.tusz3
                            }
                            RwText {
                                rw: screen.rw
                                width: 80
                                text: modelData.imie
                                font.pixelSize: 13
                                color: screen.rw.tusz2
                                elide: Text.ElideRight
                            }
                            RwText {
                                rw: screen.rw
                                width: side.width - 64 - 80 - 24
                                text: modelData.tekst
                                font.pixelSize: 13
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }
                }
            }
        }
    }
}
