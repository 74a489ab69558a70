import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Ui

// The console's card under the tray icon: closed, it offers to open the console; open, it shows the
// relay's pulse in a few figures and the server's alarms. It turns in each time it is shown, unless
// motion is reduced. `pokazano()` is called by whoever shows it.
Rectangle {
    id: card
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    /// The card's turn about its upright axis, in degrees.
    property real kat: 0
    signal otworzOkno

    function pokazano() {
        stan.pokazano()
        turn.stop()
        kat = Paper.reduceMotion ? 0 : -90
        if (!Paper.reduceMotion)
            turn.start()
    }

    width: 300
    implicitWidth: 300
    implicitHeight: content.implicitHeight + 36
    color: rw.papier
    focus: true
    Keys.onReturnPressed: stan.otworz()
    Keys.onEnterPressed: stan.otworz()

    transform: Rotation {
        origin.x: card.width / 2
        origin.y: card.height / 2
        axis { x: 0; y: 1; z: 0 }
        angle: card.kat
    }
    PaperAnimation {
        id: turn
        target: card
        property: "kat"
        to: 0
        spring: Rw.obrot
    }

    ReruvuOkienkoStan {
        id: stan
        reruvu: card.reruvu
        onOtworzOkno: card.otworzOkno()
    }

    Column {
        id: content
        x: 18
        y: 18
        width: card.width - 36
        spacing: 16

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, lock.visible ? lock.height : 0)
            RwText {
                id: title
                rw: card.rw
                width: parent.width - (lock.visible ? lock.width + 8 : 0)
                text: stan.tytul
                font.pixelSize: 15
                font.weight: Font.DemiBold
                font.letterSpacing: -0.2
                elide: Text.ElideRight
            }
            RwIkona {
                id: lock
                visible: stan.otwarty
                anchors.right: parent.right
                anchors.verticalCenter: title.verticalCenter
                width: 24
                height: 24
                rw: card.rw
                symbol: "lock"
                size: 13
                tip: tx("Zamknij Reruvu")
                onClicked: stan.zamknij()
            }
        }

        RwText {
            visible: !stan.otwarty
            rw: card.rw
            width: parent.width
            text: tx("Reruvu jest zamknięty.")
            font.pixelSize: 22
            font.weight: Font.DemiBold
            font.letterSpacing: -0.7
            wrapMode: Text.Wrap
        }
        RwText {
            visible: !stan.otwarty
            rw: card.rw
            width: parent.width
            text: tx("Otworzysz go palcem.")
            font.pixelSize: 13
            color: card.rw.tusz2
            wrapMode: Text.Wrap
        }
        RwCzeka {
            visible: stan.otwarty && !stan.dane
            rw: card.rw
            width: parent.width
            height: 120
        }
        Column {
            visible: stan.dane
            width: parent.width
            spacing: 14

            Row {
                width: parent.width
                Repeater {
                    model: stan.liczby
                    Column {
                        required property var modelData
                        width: parent.width / 3
                        spacing: 1
                        RwText {
                            rw: card.rw
                            width: parent.width - 4
                            text: modelData.wartosc
                            font.pixelSize: 22
                            font.weight: Font.DemiBold
                            font.letterSpacing: -0.6
                            elide: Text.ElideRight
                        }
                        RwText {
                            rw: card.rw
                            width: parent.width - 4
                            text: modelData.etykieta
                            font.pixelSize: 12
                            color: card.rw.tusz2
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
            Column {
                width: parent.width
                spacing: 4
                Item {
                    width: parent.width
                    height: requests.implicitHeight
                    RwText {
                        id: requests
                        rw: card.rw
                        text: tx("Zapytania")
                        font.pixelSize: 12
                        color: card.rw.tusz2
                    }
                    RwText {
                        anchors.right: parent.right
                        rw: card.rw
                        text: stan.zapytania
                        font.pixelSize: 12
                    }
                }
                RwWykres {
                    width: parent.width
                    rw: card.rw
                    teraz: stan.seria
                    cienie: stan.cienie
                    wysokosc: 44
                    format: (value) => Rw.autoNumber(value)
                    pole: true
                    osie: false
                }
            }
            Column {
                width: parent.width
                Repeater {
                    model: stan.wiersze
                    Item {
                        required property var modelData
                        width: parent.width
                        height: 30
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: card.rw.kreska2
                        }
                        RwText {
                            id: label
                            rw: card.rw
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData[0]
                            font.pixelSize: 13
                            color: card.rw.tusz2
                        }
                        RwText {
                            rw: card.rw
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - label.implicitWidth - 8)
                            horizontalAlignment: Text.AlignRight
                            text: modelData[1]
                            font.pixelSize: 13
                            elide: Text.ElideLeft
                        }
                    }
                }
            }
            Repeater {
                model: stan.alarmy
                RwText {
                    required property string modelData
                    rw: card.rw
                    width: parent.width
                    text: modelData
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: card.rw.alarm
                    wrapMode: Text.Wrap
                }
            }
        }

        RwPrzycisk {
            rw: card.rw
            pelny: true
            symbol: stan.otwarty ? "" : "key"
            text: tx("Otwórz Reruvu")
            onClicked: stan.otworz()
        }
    }
}
