import QtQuick
import Plivok.Ui

// A thin bar of the share done: a faint track and a white fill, never narrower than a dot.
Item {
    id: bar
    property real value: 0

    implicitWidth: 200
    implicitHeight: 4
    height: 4

    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.floor(Rules.clampedProgress(value) * 100) + "%"

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.14)
    }
    Rectangle {
        height: parent.height
        radius: height / 2
        color: "white"
        width: Rules.progressFill(bar.value, bar.width, bar.height)
        Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.Linear } }
    }
}
