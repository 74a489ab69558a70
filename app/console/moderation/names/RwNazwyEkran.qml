import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Ui

// The @names screen: four lists of public @names and, beside all but the reserved spellings, the card
// of the name opened.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    function pokaz(lista) {
        stan.pokaz(lista)
    }
    function otworz(nazwa) {
        stan.otworz(nazwa)
    }

    implicitHeight: stan.jest ? body.height : waiting.height
    height: implicitHeight

    RwNazwyEkranStan {
        id: stan
        reruvu: screen.reruvu
    }

    RwCzeka {
        id: waiting
        rw: screen.rw
        visible: !stan.jest
        width: screen.width
    }

    Component {
        id: rows
        Column {
            width: parent ? parent.width : 322
            spacing: 2
            Repeater {
                model: stan.wiersze
                Loader {
                    required property var modelData
                    width: parent.width
                    sourceComponent: modelData.nazwa !== undefined ? entry : reserved
                    Component {
                        id: entry
                        RwPozycja {
                            rw: screen.rw
                            tytul: modelData.tytul
                            pod: modelData.pod
                            prawo: modelData.prawo
                            wybrana: modelData.wybrana
                            onAkcja: stan.otworz(modelData.nazwa)
                        }
                    }
                    Component {
                        id: reserved
                        RwWiersz {
                            rw: screen.rw
                            RwText {
                                rw: screen.rw
                                width: parent.parent.width - 12 - until.implicitWidth
                                text: modelData.szkielet
                                font.family: Paper.monoFamily
                                font.pixelSize: 14
                                font.weight: Font.Medium
                                elide: Text.ElideRight
                            }
                            RwText {
                                id: until
                                rw: screen.rw
                                text: modelData.kiedy
                                font.pixelSize: 13
                                color: screen.rw.tusz2
                            }
                        }
                    }
                }
            }
        }
    }

    Column {
        id: body
        visible: stan.jest
        width: screen.width
        spacing: 22

        RwPrzelacznik {
            rw: screen.rw
            pozycje: stan.listy
            wybrana: stan.lista
            onWybierz: (id) => stan.pokaz(id)
        }
        RwNaglowek {
            rw: screen.rw
            zdanie: stan.naglowek
            pod: stan.pod
        }
        RwDrobny {
            visible: stan.wiersze.length === 0
            rw: screen.rw
            tekst: stan.pusto
        }
        Loader {
            visible: stan.wiersze.length > 0 && stan.zastrzezone
            active: visible
            width: body.width
            sourceComponent: rows
        }
        RwDwieKolumny {
            visible: stan.wiersze.length > 0 && !stan.zastrzezone
            width: body.width
            szer: 322
            lewa: Loader {
                width: 322
                active: parent.visible
                sourceComponent: rows
            }
            prawa: Item {
                width: parent.width
                height: stan.karta ? card.height : hint.height
                RwNazwaKarta {
                    id: card
                    visible: stan.karta
                    width: parent.width
                    rw: screen.rw
                    reruvu: screen.reruvu
                }
                RwDrobny {
                    id: hint
                    visible: !stan.karta
                    width: parent.width
                    rw: screen.rw
                    wrapMode: Text.Wrap
                    tekst: tx("Wybierz @nazwę, żeby zobaczyć wizytówkę i zgłoszenia.")
                }
            }
        }
    }
}
