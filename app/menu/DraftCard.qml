import QtQuick
import Plivok.Ui
import Plivok.Menu

// What is about to be sent, or the preparation under way: the preview, the title and the detail.
Rectangle {
    id: card
    property var draft: ({})
    readonly property var tiles: draft.tiles || []

    width: 292
    implicitHeight: Math.max(44, lines.implicitHeight) + 14
    height: implicitHeight
    radius: 16
    color: Qt.rgba(1, 1, 1, 0.06)

    Item {
        id: preview
        x: 7
        anchors.verticalCenter: parent.verticalCenter
        width: card.draft.preparing || card.tiles.length > 0 ? 44 : 0
        height: 44

        Rectangle {
            anchors.fill: parent
            visible: card.draft.preparing === true
            radius: 8.8
            color: Qt.rgba(1, 1, 1, 0.08)
            SendSpinner { anchors.centerIn: parent }
        }
        OutgoingTile {
            visible: !card.draft.preparing && card.tiles.length === 1
            item: card.tiles.length === 1 ? card.tiles[0] : null
            side: 44
        }
        // Two or more: the second askew behind the first; later ones are not drawn.
        Item {
            anchors.fill: parent
            visible: !card.draft.preparing && card.tiles.length > 1
            OutgoingTile {
                x: 8
                y: 44 - 34 - 8
                item: card.tiles.length > 1 ? card.tiles[1] : null
                side: 34
                rotation: 8
                opacity: 0.85
            }
            OutgoingTile {
                id: front
                x: 0
                y: 44 - 36
                item: card.tiles.length > 1 ? card.tiles[0] : null
                side: 36
                Rectangle {
                    anchors.fill: parent
                    radius: 7.2
                    color: "transparent"
                    border.width: 1.5
                    border.color: Qt.rgba(0.18, 0.18, 0.18, 1)
                }
            }
        }
    }

    Column {
        id: lines
        x: preview.x + preview.width + (preview.width > 0 ? 10 : 0)
        anchors.verticalCenter: parent.verticalCenter
        width: card.width - x - 7
        spacing: 2
        PlainLabel {
            width: parent.width
            text: card.draft.title || ""
            font.pixelSize: 12
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: card.draft.elideEnd ? Text.ElideRight : Text.ElideMiddle
        }
        PlainLabel {
            width: parent.width
            text: card.draft.detail || ""
            font.pixelSize: 11
            color: Paper.secondary
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        // How far the packing has come, so that a large folder is seen to move.
        Item {
            visible: card.draft.packing === true
            width: parent.width
            height: 8
            ProgressBar {
                y: 4
                width: parent.width
                value: card.draft.progress || 0
            }
        }
    }
}
