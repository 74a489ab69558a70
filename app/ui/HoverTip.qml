import QtQuick
import Plivok.Ui

// The tooltip of a small control: shown under it after the pointer rests there a moment.
Rectangle {
    id: tip
    property string text
    property bool hovering: false

    visible: false
    z: 1000
    width: words.implicitWidth + 12
    height: words.implicitHeight + 6
    radius: 5
    color: Qt.rgba(0.12, 0.12, 0.13, 0.96)
    border.color: Qt.rgba(1, 1, 1, 0.12)
    border.width: 1

    onHoveringChanged: {
        if (hovering)
            wait.restart()
        else {
            wait.stop()
            visible = false
        }
    }

    Timer {
        id: wait
        interval: 700
        onTriggered: tip.visible = true
    }

    PlainLabel {
        id: words
        anchors.centerIn: parent
        text: tip.text
        font.pixelSize: 11
    }
}
