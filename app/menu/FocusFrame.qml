import QtQuick
import Plivok.Ui
import Plivok.Menu

// The ring round the control that has the keyboard.
Rectangle {
    property Item target: parent
    property real radius_: 8
    anchors.fill: target
    anchors.margins: -2
    radius: radius_ + 2
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(1, 1, 1, 0.55)
    visible: target !== null && target.activeFocus
}
