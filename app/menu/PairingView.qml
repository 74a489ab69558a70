import QtQuick
import Plivok.Ui
import Plivok.Menu

// How to pair a phone or tablet: the link as a QR code to scan, and a button that copies it. For a
// device just added the code lasts ten minutes; the standing code can be replaced from its menu.
Item {
    id: pairing
    property MenuModel menu: null
    property string link
    property bool newDevice: false
    property bool copied: false
    signal contextMenu(Item target, real x, real y)

    implicitWidth: 292
    implicitHeight: column.implicitHeight + 8

    Timer {
        id: copiedFor
        interval: 1500
        onTriggered: pairing.copied = false
    }

    Column {
        id: column
        y: 4
        width: parent.width

        PlainLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: pairing.newDevice ? tx("Dodaj iPhone'a lub iPada") : tx("Połącz iPhone'a lub iPada")
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Item {
            visible: pairing.newDevice
            width: parent.width
            height: note.implicitHeight + 3
            PlainLabel {
                id: note
                y: 3
                anchors.horizontalCenter: parent.horizontalCenter
                text: tx("Kod działa 10 minut.")
                font.pixelSize: 12
                color: Paper.secondary
            }
        }
        Item {
            visible: code.valid
            width: parent.width
            height: 12 + 170

            Rectangle {
                id: card
                y: 12
                anchors.horizontalCenter: parent.horizontalCenter
                width: 170
                height: 170
                radius: 14
                color: "white"
                // The standing code can be replaced from its menu, also from the keyboard.
                readonly property string name: tx("Kod do sparowania")
                activeFocusOnTab: !pairing.newDevice
                Accessible.role: Accessible.Graphic
                Accessible.name: name
                Keys.onMenuPressed: pairing.contextMenu(card, width / 2, height / 2)

                FocusFrame {
                    target: card
                    radius_: 14
                }

                QrImage {
                    id: code
                    x: 10
                    y: 10
                    width: 150
                    height: 150
                    text: pairing.link
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.RightButton
                    enabled: !pairing.newDevice
                    onClicked: mouse => pairing.contextMenu(card, mouse.x, mouse.y)
                }
            }
        }
        Item {
            width: parent.width
            height: 12 + copy.height

            KeyButton {
                id: copy
                y: 12
                anchors.horizontalCenter: parent.horizontalCenter
                width: pill.implicitWidth
                height: pill.implicitHeight
                ringRadius: height / 2
                name: pill.text
                onPressed: pill.clicked()

                PillButton {
                    id: pill
                    anchors.fill: parent
                    text: pairing.copied ? tx("Skopiowano") : tx("Kopiuj link")
                    Accessible.ignored: true
                    onClicked: {
                        pairing.menu.copyLink(pairing.newDevice)
                        if (!pairing.copied) {
                            pairing.copied = true
                            copiedFor.start()
                        }
                    }
                }
            }
        }
    }
}
