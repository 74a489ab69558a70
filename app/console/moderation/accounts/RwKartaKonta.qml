import QtQuick
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Ui

// One looked-up account as a card: its name, since when and its @names, its two amounts against their
// limits, its devices and contacts, and the first parcels on their way. Read-only.
Item {
    id: card
    property RwPaleta rw: Rw.jasne
    property RwKontaEkranStan stan

    implicitWidth: 380
    implicitHeight: body.height + 44

    RwCien {
        anchors.fill: parent
        blur: 1
        dy: 1
        strength: 0.06
        radius: 26
    }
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
        id: body
        x: 22
        y: 22
        width: card.width - 44
        spacing: 18

        Column {
            width: parent.width
            spacing: 4
            RwText {
                objectName: "tytulKonta"
                rw: card.rw
                width: parent.width
                text: card.stan.tytul
                cyfry: true
                font.pixelSize: 24
                font.weight: Font.DemiBold
                font.letterSpacing: -0.8
                elide: Text.ElideRight
            }
            RwDrobny {
                rw: card.rw
                width: parent.width
                tekst: card.stan.drobny
                wrapMode: Text.Wrap
            }
        }
        Column {
            width: parent.width
            spacing: 6
            Repeater {
                model: card.stan.miarki
                Column {
                    required property var modelData
                    width: body.width
                    spacing: 5
                    Item {
                        width: parent.width
                        height: Math.max(label.height, amount.height)
                        RwText {
                            id: label
                            rw: card.rw
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.etykieta
                            font.pixelSize: 13
                            color: card.rw.tusz2
                        }
                        RwText {
                            id: amount
                            objectName: "kwota"
                            rw: card.rw
                            cyfry: true
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.tekst
                            font.pixelSize: 13
                        }
                    }
                    RwMiarka {
                        rw: card.rw
                        width: parent.width
                        ile: modelData.ile
                        zIle: modelData.zIle
                    }
                }
            }
        }
        Column {
            width: parent.width
            spacing: 0
            RwEtyk {
                rw: card.rw
                tekst: tx("Urządzenia")
            }
            Repeater {
                model: card.stan.urzadzenia
                RwWiersz {
                    required property var modelData
                    rw: card.rw
                    width: body.width
                    RwText {
                        rw: card.rw
                        width: body.width - 12 - seen.implicitWidth
                        text: modelData.nazwa
                        font.family: Paper.monoFamily
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    RwText {
                        id: seen
                        rw: card.rw
                        text: modelData.kiedy
                        font.pixelSize: 13
                        color: card.rw.tusz3
                    }
                }
            }
            RwWiersz {
                rw: card.rw
                width: body.width
                RwText {
                    rw: card.rw
                    width: body.width - 12 - contacts.implicitWidth
                    text: tx("Kontakty")
                    font.pixelSize: 13
                }
                RwText {
                    id: contacts
                    rw: card.rw
                    text: card.stan.kontakty
                    font.pixelSize: 13
                    color: card.rw.tusz2
                }
            }
        }
        Column {
            visible: card.stan.paczki.length > 0
            width: parent.width
            spacing: 8
            RwEtyk {
                rw: card.rw
                tekst: tx("Paczki w drodze")
            }
            RwWachlarz {
                rw: card.rw
                paczki: card.stan.paczki
                szer: 330
            }
        }
    }
}
