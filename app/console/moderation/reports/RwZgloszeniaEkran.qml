import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation

// The reports screen: the open or closed report groups beside the card of the one chosen.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    function pokaz(lista) {
        stan.pokaz(lista)
    }
    function wybierz(grupa) {
        stan.wybierz(grupa)
    }

    implicitHeight: stan.jest ? columns.height : waiting.height
    height: implicitHeight

    RwZgloszeniaEkranStan {
        id: stan
        reruvu: screen.reruvu
    }

    RwCzeka {
        id: waiting
        rw: screen.rw
        visible: !stan.jest
        width: screen.width
    }

    RwDwieKolumny {
        id: columns
        visible: stan.jest
        width: screen.width
        szer: 360
        lewa: Column {
            width: 360
            spacing: 14
            RwPrzelacznik {
                rw: screen.rw
                pozycje: stan.listy
                wybrana: stan.stan
                onWybierz: (id) => stan.pokaz(id)
            }
            Column {
                width: parent.width
                spacing: 2
                Repeater {
                    model: stan.pozycjeWiersze
                    RwPozycja {
                        required property var modelData
                        rw: screen.rw
                        width: 360
                        tytul: modelData.tytul
                        pod: modelData.pod
                        prawo: modelData.prawo
                        wybrana: modelData.wybrana
                        onAkcja: stan.wybierz(modelData.id)
                    }
                }
                RwDrobny {
                    visible: stan.pozycje.length === 0
                    rw: screen.rw
                    topPadding: 10
                    bottomPadding: 10
                    tekst: stan.pusto
                }
            }
            Column {
                visible: stan.dowody !== undefined
                width: parent.width
                topPadding: 6
                spacing: 6
                Item {
                    width: parent.width
                    height: Math.max(store.height, used.height)
                    RwEtyk {
                        id: store
                        rw: screen.rw
                        tekst: tx("Dowody")
                    }
                    RwDrobny {
                        id: used
                        anchors.right: parent.right
                        rw: screen.rw
                        tekst: stan.dowody ? stan.dowody.tekst : ""
                    }
                }
                RwMiarka {
                    rw: screen.rw
                    width: parent.width
                    ile: stan.dowody ? stan.dowody.ile : 0
                    zIle: stan.dowody ? stan.dowody.zIle : 0
                    prog: stan.dowody ? stan.dowody.prog : undefined
                }
                RwDrobny {
                    visible: stan.dowody !== undefined && stan.dowody.alarm
                    width: parent.width
                    rw: screen.rw
                    alarm: true
                    wrapMode: Text.Wrap
                    tekst: tx("Dysk sięga rezerwy na zgłoszenia dziecka.")
                }
            }
        }
        prawa: Loader {
            id: right
            width: parent.width
            property string grupa: stan.grupa
            sourceComponent: grupa === "" ? headline : stan.kodu ? code : card
            // A card of its own for each group, so that choosing another starts it afresh.
            onGrupaChanged: {
                if (grupa !== "" && item) {
                    active = false
                    active = true
                }
            }
        }
    }

    Component {
        id: headline
        RwNaglowek {
            rw: screen.rw
            zdanie: stan.naglowek
        }
    }
    Component {
        id: code
        RwZgloszenieKodu {
            rw: screen.rw
            reruvu: screen.reruvu
            grupa: stan.grupa
        }
    }
    Component {
        id: card
        RwZgloszenie {
            rw: screen.rw
            reruvu: screen.reruvu
            grupa: stan.grupa
        }
    }
}
