import QtQuick
import Plivok.Ui
import Plivok.Welcome

// The card's flight into the tray, over the whole screen: the card's picture on top and two sheets of
// paper behind it. The installer moves them every frame; nothing here animates by itself.
Item {
    id: flight
    /// One pose per layer, top first: { x, y, scale, rotation, opacity }, x and y the centre.
    property var poses: []
    property string replaces
    property bool downgrade: false

    Repeater {
        model: 3

        Item {
            id: layer
            required property int index
            readonly property var pose: flight.poses.length > index ? flight.poses[index] : null
            z: -index
            width: Paper.cardWidth
            height: Paper.cardHeight
            x: pose ? pose.x - width / 2 : 0
            y: pose ? pose.y - height / 2 : 0
            scale: pose ? pose.scale : 1
            rotation: pose ? pose.rotation : 0
            opacity: pose ? pose.opacity : 0

            SoftShadow {
                visible: layer.index === 0
                anchors.fill: parent
                anchors.margins: -blur
                anchors.topMargin: 22 - blur
                anchors.bottomMargin: -22 - blur
                blur: 28
                cornerRadius: 30
                color: Qt.rgba(0, 0, 0, 0.3)
            }
            Rectangle {
                visible: layer.index > 0
                anchors.fill: parent
                radius: 30
                color: Paper.paper
            }
            // Drawn once into a picture and only moved afterwards.
            HelloCard {
                visible: layer.index === 0
                layer.enabled: true
                replaces: flight.replaces
                downgrade: flight.downgrade
            }
        }
    }
}
