import QtQuick
import Plivok.Ui

// A person's round badge with the first letter of the name.
Rectangle {
    id: circle
    property string letter
    property real size: 28
    property bool dimmed: false

    width: size
    height: size
    radius: size / 2
    color: Qt.rgba(1, 1, 1, dimmed ? 0.08 : 0.16)
    Accessible.ignored: true

    PlainLabel {
        anchors.centerIn: parent
        text: circle.letter
        font.pixelSize: Math.round(circle.size * 0.44)
        font.weight: Font.DemiBold
        opacity: circle.dimmed ? 0.55 : 1
    }
}
