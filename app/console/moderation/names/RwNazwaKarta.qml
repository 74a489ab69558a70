import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Ui

// The card of one @name: who holds it, how it compares with the name it resembles, its reports, and
// the decision.
Column {
    id: card
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    spacing: 24

    RwNazwaKartaStan {
        id: stan
        reruvu: card.reruvu
    }

    Item {
        width: 340
        height: head.height + 48
        RwCien {
            anchors.fill: parent
            blur: 14
            dy: 10
            strength: 0.07
            radius: 26
        }
        Rectangle {
            anchors.fill: parent
            radius: 26
            color: card.rw.papier
            border.width: 0.5
            border.color: card.rw.kreska
        }
        Column {
            id: head
            x: 24
            y: 24
            width: 340 - 48
            spacing: 4
            RwText {
                visible: stan.wizytowka !== ""
                rw: card.rw
                width: parent.width
                text: stan.wizytowka
                font.pixelSize: 24
                font.weight: Font.DemiBold
                font.letterSpacing: -0.7
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            RwText {
                rw: card.rw
                width: parent.width
                text: stan.nazwa
                font.pixelSize: 19
                font.weight: Font.Medium
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 19 * 0.65
                maximumLineCount: 1
            }
            RwDrobny {
                rw: card.rw
                width: parent.width
                tekst: stan.drobny
                wrapMode: Text.Wrap
            }
        }
    }

    RwDzial {
        visible: stan.porownanie.length > 0
        rw: card.rw
        width: card.width
        tytul: tx("Porównaj pisownię")
        Column {
            spacing: 8
            Repeater {
                model: stan.porownanie
                Row {
                    required property var modelData
                    spacing: 8
                    RwEtyk {
                        rw: card.rw
                        width: 68
                        anchors.verticalCenter: parent.verticalCenter
                        tekst: modelData.etykieta
                    }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        // The name is read whole, once; its letters are hidden from a screen reader.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.nazwa
                        RwText {
                            rw: card.rw
                            Accessible.ignored: true
                            text: "@"
                            font.family: Paper.monoFamily
                            font.pixelSize: 15
                            font.weight: Font.Medium
                        }
                        Repeater {
                            model: modelData.znaki
                            RwText {
                                required property var modelData
                                rw: card.rw
                                Accessible.ignored: true
                                text: modelData.z
                                font.family: Paper.monoFamily
                                font.pixelSize: 15
                                font.weight: Font.Medium
                                font.underline: modelData.rozny
                                color: modelData.rozny ? card.rw.alarm : card.rw.tusz
                            }
                        }
                    }
                }
            }
        }
    }
    RwDrobny {
        visible: stan.zastrzezona !== ""
        rw: card.rw
        width: card.width
        wrapMode: Text.Wrap
        tekst: stan.zastrzezona
    }

    RwDzial {
        visible: stan.zgloszenia.length > 0
        rw: card.rw
        width: card.width
        tytul: tx("Zgłoszenia tej nazwy")
        Repeater {
            model: stan.zgloszenia
            RwWiersz {
                required property var modelData
                rw: card.rw
                width: card.width
                RwText {
                    rw: card.rw
                    width: 64
                    text: modelData.dzien
                    font.pixelSize: 13
                    color: card.rw.tusz3
                }
                RwText {
                    rw: card.rw
                    width: card.width - 64 - 24 - state.implicitWidth
                    text: modelData.rodzaj
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
                RwText {
                    id: state
                    rw: card.rw
                    text: modelData.stan
                    font.pixelSize: 13
                    color: card.rw.tusz3
                }
            }
        }
    }

    RwDzial {
        rw: card.rw
        width: card.width
        tytul: tx("Decyzja")
        Item {
            width: card.width
            height: keep.height
            Row {
                spacing: 8
                RwPrzycisk {
                    id: keep
                    rw: card.rw
                    rodzaj: "cichy"
                    text: tx("Zostaw")
                    onClicked: stan.zostaw()
                }
                RwPrzycisk {
                    rw: card.rw
                    rodzaj: "cichy"
                    text: tx("Usuń i zastrzeż na 90 dni")
                    onClicked: stan.zastrzez()
                }
            }
            RwPrzycisk {
                anchors.right: parent.right
                rw: card.rw
                rodzaj: "alarm"
                text: tx("Usuń na stałe")
                onClicked: stan.usun()
            }
        }
    }
}
