import QtQuick
import Plivok.Ui

// A small capsule button for short commands; `prominent` is black on white, else white on a faint
// capsule, and `armed` (a choice waiting for its second click) white on red. Changes of state are not
// animated.
Item {
    id: pill
    property string text
    property bool prominent: false
    property bool armed: false
    signal clicked

    implicitWidth: label.implicitWidth + 24
    implicitHeight: label.implicitHeight + 8
    opacity: !enabled ? 0.4 : (press.pressed ? 0.7 : 1)

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) pill.clicked()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: pill.armed ? Paper.armedRed : pill.prominent ? "white" : Qt.rgba(1, 1, 1, 0.1)
    }
    PlainLabel {
        id: label
        anchors.centerIn: parent
        text: pill.text
        font.pixelSize: 12
        font.weight: Font.Medium
        color: pill.prominent && !pill.armed ? "black" : "white"
    }
    MouseArea {
        id: press
        anchors.fill: parent
        enabled: pill.enabled
        onClicked: pill.clicked()
    }
}
