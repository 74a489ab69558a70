import QtQuick
import Plivok.Ui

// The cards still to come, stacked behind the current one: up to three layers, each smaller and lower
// than the one in front. A layer that goes slides back behind the current card as it fades.
Item {
    id: deck
    property int under: 0

    implicitWidth: Paper.cardWidth
    implicitHeight: Paper.cardHeight
    Accessible.ignored: true

    Repeater {
        model: [3, 2, 1]

        Item {
            id: layer
            required property int modelData
            readonly property var pose: Rules.deckLayer(modelData, deck.under)
            property real depthScale: pose.scale
            property real drop: pose.dy

            width: Paper.cardWidth
            height: Paper.cardHeight
            opacity: pose.opacity
            transform: [
                Scale {
                    origin.x: layer.width / 2
                    origin.y: layer.height
                    xScale: layer.depthScale
                    yScale: layer.depthScale
                },
                Translate { y: layer.drop }
            ]
            Behavior on depthScale { PaperAnimation { spring: Paper.deckSpring } }
            Behavior on drop { PaperAnimation { spring: Paper.deckSpring } }
            Behavior on opacity { PaperAnimation { spring: Paper.deckSpring } }

            SoftShadow {
                anchors.fill: parent
                anchors.margins: -12
                anchors.topMargin: -12 + 10
                anchors.bottomMargin: -12 - 10
                blur: 12
                cornerRadius: Paper.cardRadius
                color: Qt.rgba(0, 0, 0, 0.16)
            }
            Rectangle {
                anchors.fill: parent
                radius: Paper.cardRadius
                color: Paper.deck[layer.modelData - 1]
            }
        }
    }
}
