import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Ui

// The question whether to take the server that a console link proposed, with the server key's id in
// full for the operator to compare, by eye, with the one the server's terminal printed beside the link.
RwKartka {
    id: view
    property Reruvu reruvu
    rw: Rw.jasne
    plaska: false
    focus: true

    RwPolaczenieStan {
        id: stan
        reruvu: view.reruvu
    }

    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: stan.cancel()
    Keys.onReturnPressed: stan.connectServer()
    Keys.onEnterPressed: stan.connectServer()

    Item {
        width: parent.width
        height: parent.height

        Column {
            width: parent.width
            spacing: 14
            RwText {
                rw: view.rw
                width: parent.width
                text: stan.naglowek
                font.pixelSize: 28
                font.weight: Font.DemiBold
                font.letterSpacing: -1
                wrapMode: Text.Wrap
            }
            RwText {
                rw: view.rw
                width: parent.width
                text: tx("Terminal serwera wypisał obok linku klucz serwera. Musi być ten sam:")
                font.pixelSize: 15
                lineHeightMode: Text.FixedHeight
                lineHeight: 21
                color: view.rw.tusz2
                wrapMode: Text.Wrap
            }
            Rectangle {
                width: parent.width
                height: keyId.implicitHeight + 28
                radius: 16
                color: view.rw.papier2
                RwText {
                    id: keyId
                    rw: view.rw
                    anchors.centerIn: parent
                    width: parent.width - 20
                    horizontalAlignment: Text.AlignHCenter
                    text: stan.kluczId
                    font.family: Paper.monoFamily
                    font.pixelSize: 30
                    font.weight: Font.DemiBold
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 16
                    Accessible.name: stan.kluczId
                }
            }
            RwText {
                rw: view.rw
                width: parent.width
                visible: stan.ostrzezenie !== ""
                text: stan.ostrzezenie
                font.pixelSize: 14
                color: view.rw.alarm
                wrapMode: Text.Wrap
            }
        }
        Row {
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 10
            RwPrzycisk {
                rw: view.rw
                width: (parent.width - 10) / 2
                text: tx("Anuluj")
                rodzaj: "cichy"
                duzy: true
                onClicked: stan.cancel()
            }
            RwPrzycisk {
                rw: view.rw
                width: (parent.width - 10) / 2
                text: tx("Połącz")
                duzy: true
                onClicked: stan.connectServer()
            }
        }
    }
}
