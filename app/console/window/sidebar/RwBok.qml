import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Ui

// The sidebar: the server, the screens the operator may open in their groups with their badges, and
// who is signed in with which key.
Rectangle {
    id: side
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    radius: 14
    color: rw.papier2
    border.width: 0.5
    border.color: rw.kreska

    RwBokStan {
        id: stan
        reruvu: side.reruvu
    }

    Column {
        x: 10
        y: 8
        width: side.width - 20

        Rectangle {
            x: 4
            width: parent.width - 8
            height: server.implicitHeight + 16
            radius: 10
            color: side.rw.papier
            border.width: 0.5
            border.color: side.rw.kreska
            Column {
                id: server
                x: 10
                y: 8
                // Room kept on the right for the free space after the lines.
                width: parent.width - 20 - 16
                spacing: 2
                RwText {
                    rw: side.rw
                    width: parent.width
                    text: stan.serwer
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.14
                    elide: Text.ElideRight
                }
                RwText {
                    rw: side.rw
                    width: parent.width
                    text: stan.wersja
                    font.pixelSize: 12
                    color: stan.serwerAlarm ? side.rw.alarm : side.rw.tusz3
                    elide: Text.ElideRight
                }
            }
        }
        Item { width: 1; height: 14 }
        Repeater {
            model: stan.grupy
            Column {
                required property var modelData
                width: parent.width
                topPadding: modelData.odstep ? 14 : 0
                spacing: 1
                Repeater {
                    model: modelData.ekrany
                    RwBokWiersz {
                        required property var modelData
                        width: parent.width
                        rw: side.rw
                        wiersz: modelData
                        onClicked: stan.wybierz(modelData.ekran)
                    }
                }
            }
        }
    }

    Row {
        x: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: side.width - 20
        padding: 10
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 9
            color: side.rw.tusz
            Symbol {
                anchors.centerIn: parent
                name: "key"
                size: 18
                color: side.rw.papier
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 20 - 32 - 10
            spacing: 2
            RwText {
                rw: side.rw
                width: parent.width
                text: stan.kto
                font.pixelSize: 13
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            RwText {
                rw: side.rw
                width: parent.width
                text: stan.klucz
                font.pixelSize: 12
                color: side.rw.tusz3
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
}
