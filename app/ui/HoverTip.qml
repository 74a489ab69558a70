import QtQuick
import Plivok.Ui

// The tooltip of a small control: shown under it after the pointer rests there a moment.
Rectangle {
    id: tip
    property string text
    property bool hovering: false
    /// Wraps a long text at this width; 0 keeps it on one line.
    property real wrapWidth: 0

    visible: false
    z: 1000
    width: Math.min(words.implicitWidth, wrapWidth > 0 ? wrapWidth : words.implicitWidth) + 12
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
        width: tip.width - 12
        text: tip.text
        font.pixelSize: 11
        wrapMode: tip.wrapWidth > 0 ? Text.Wrap : Text.NoWrap
        maximumLineCount: 8
        elide: tip.wrapWidth > 0 ? Text.ElideRight : Text.ElideNone
    }
}
