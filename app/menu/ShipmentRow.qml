import QtQuick
import Plivok.Ui
import Plivok.Menu

// One sending: the first file's square, what went and to whom, its state and, when it failed, why and
// a way to try again. A secondary click offers to take a finished one off the list.
Item {
    id: row
    property var shipment: ({})
    signal retry
    signal contextMenu(real x, real y)

    readonly property color tone: shipment.tone === "failed" ? Paper.failureText
                                  : shipment.tone === "done" ? Qt.rgba(1, 1, 1, 0.85) : Qt.rgba(1, 1, 1, 0.55)
    width: 292
    implicitHeight: Math.max(tile.visible ? 34 : 0, lines.implicitHeight, side.implicitHeight) + 12
    height: implicitHeight

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: mouse => row.contextMenu(mouse.x, mouse.y)
    }
    OutgoingTile {
        id: tile
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: row.shipment.tile !== null && row.shipment.tile !== undefined
        item: visible ? row.shipment.tile : null
        side: 34
    }
    Column {
        id: lines
        x: tile.visible ? tile.x + tile.width + 10 : 6
        anchors.verticalCenter: parent.verticalCenter
        width: side.x - 6 - x
        spacing: 2
        PlainLabel {
            width: parent.width
            text: row.shipment.title || ""
            font.pixelSize: 12
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideMiddle
        }
        PlainLabel {
            width: parent.width
            text: row.shipment.recipient || ""
            font.pixelSize: 11
            color: Paper.secondary
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        PlainLabel {
            visible: (row.shipment.failure || "") !== ""
            width: parent.width
            text: row.shipment.failure || ""
            font.pixelSize: 11
            color: Paper.failureText
            wrapMode: Text.Wrap
        }
    }
    Column {
        id: side
        x: row.width - 6 - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Row {
            anchors.right: parent.right
            spacing: 4
            Symbol {
                visible: row.shipment.received === true
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark"
                size: 9
                weight: Font.Bold
                color: row.tone
            }
            PlainLabel {
                text: row.shipment.status || ""
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: row.tone
            }
        }
        KeyButton {
            visible: row.shipment.failed === true
            anchors.right: parent.right
            name: again.text
            width: again.implicitWidth
            height: again.implicitHeight
            ringRadius: 4
            onPressed: row.retry()
            PlainLabel {
                id: again
                text: tx("Spróbuj ponownie")
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            MouseArea {
                anchors.fill: parent
                onClicked: row.retry()
            }
        }
    }
}
