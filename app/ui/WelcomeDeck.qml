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
            Behavior on depthScale { PaperAnimation { spring: Paper.deckSpring } }
            Behavior on drop { PaperAnimation { spring: Paper.deckSpring } }
            Behavior on opacity { PaperAnimation { spring: Paper.deckSpring } }

            // Smaller about the bottom centre, and lower.
            SoftShadow {
                anchors.fill: parent
                anchors.margins: -12
                anchors.topMargin: -12 + 10
                anchors.bottomMargin: -12 - 10
                blur: 12
                cornerRadius: Paper.cardRadius
                color: Qt.rgba(0, 0, 0, 0.16)
                transform: [
                    Scale {
                        origin.x: layer.width / 2 + 12
                        origin.y: layer.height + 12 - 10
                        xScale: layer.depthScale
                        yScale: layer.depthScale
                    },
                    Translate { y: layer.drop }
                ]
            }
            // The card itself is laid out at its reduced size rather than scaled, because the software
            // renderer draws a scaled rounded rectangle in pieces whose seams then show.
            Rectangle {
                width: layer.width * layer.depthScale
                height: layer.height * layer.depthScale
                x: (layer.width - width) / 2
                y: layer.height - height + layer.drop
                radius: Paper.cardRadius * layer.depthScale
                color: Paper.deck[layer.modelData - 1]
            }
        }
    }
}
