import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation

// The card of one report group: what was reported, what the reporters wrote, what the server sees of
// the sender, the @name's card, and the decision.
Column {
    id: card
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    property string grupa

    width: parent ? parent.width : 600
    spacing: 24

    RwZgloszenieStan {
        id: stan
        reruvu: card.reruvu
        grupa: card.grupa
    }

    RwNaglowek {
        rw: card.rw
        zdanie: stan.naglowek
        pod: stan.pod
    }

    RwDzial {
        visible: stan.opisy.length > 0
        rw: card.rw
        width: card.width
        tytul: tx("Co napisali")
        Column {
            width: card.width
            spacing: 8
            Repeater {
                model: stan.opisy
                RwText {
                    required property string modelData
                    rw: card.rw
                    width: card.width
                    text: modelData
                    font.pixelSize: 14
                    color: card.rw.tusz2
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    RwDzial {
        visible: stan.widok !== undefined
        rw: card.rw
        width: card.width
        tytul: tx("Co widzi serwer")
        prawo: Component {
            RwDrobny {
                rw: card.rw
                tekst: tx("ostatnia godzina")
            }
        }
        Row {
            spacing: 28
            Column {
                spacing: 10
                Repeater {
                    model: stan.widok ? [[stan.widok.paczki, tx("paczek")], [stan.widok.skrzynki, tx("różnych skrzynek")]] : []
                    Column {
                        required property var modelData
                        RwText {
                            objectName: "liczba"
                            rw: card.rw
                            text: modelData[0]
                            cyfry: true
                            font.pixelSize: 30
                            font.weight: Font.DemiBold
                            font.letterSpacing: -1.05
                        }
                        RwEtyk {
                            rw: card.rw
                            tekst: modelData[1]
                        }
                    }
                }
            }
            RwWachlarz {
                rw: card.rw
                paczki: stan.widok ? stan.widok.lista : []
                szer: 380
            }
        }
    }

    RwDzial {
        visible: stan.wizytowka !== undefined
        rw: card.rw
        width: card.width
        tytul: tx("Wizytówka")
        Column {
            spacing: 2
            RwText {
                rw: card.rw
                text: stan.wizytowka ? stan.wizytowka.tytul : ""
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            RwDrobny {
                rw: card.rw
                tekst: stan.wizytowka ? stan.wizytowka.drobny : ""
            }
        }
    }

    RwDzial {
        rw: card.rw
        width: card.width
        tytul: tx("Decyzja")
        Item {
            visible: stan.otwarta
            width: card.width
            height: visible ? Math.max(left.height, reject.height) : 0
            Row {
                id: left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                RwDrobny {
                    visible: stan.zablokowany !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    rw: card.rw
                    tekst: stan.zablokowany
                }
                RwPrzycisk {
                    visible: stan.blokada
                    rw: card.rw
                    rodzaj: "tusz"
                    text: tx("Zablokuj nadawcę na 30 dni")
                    onClicked: stan.zablokuj()
                }
                RwPrzycisk {
                    visible: stan.usunTekst !== ""
                    rw: card.rw
                    rodzaj: stan.usunAlarm ? "alarm" : "tusz"
                    text: stan.usunTekst
                    onClicked: stan.usunNazwe()
                }
            }
            RwPrzycisk {
                id: reject
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                rw: card.rw
                rodzaj: "cichy"
                text: tx("Odrzuć")
                onClicked: stan.odrzuc()
            }
        }
        RwText {
            visible: !stan.otwarta
            rw: card.rw
            width: card.width
            text: stan.decyzja
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
