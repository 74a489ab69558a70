import QtQuick
import Plivok.Ui

// The dark caption chip over a tile's picture: a video's length or a file's extension.
Item {
    id: badge
    property string text

    implicitWidth: chip.width + 12
    implicitHeight: chip.height + 12

    Rectangle {
        id: chip
        x: 6
        y: 6
        width: caption.implicitWidth + 10
        height: caption.implicitHeight + 2
        radius: 5
        color: Qt.rgba(0, 0, 0, 0.55)

        PlainLabel {
            id: caption
            anchors.centerIn: parent
            text: badge.text
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }
}
