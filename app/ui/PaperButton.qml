import QtQuick
import Plivok.Ui

// The two buttons of the paper cards: "ink", a dark capsule for the way forward, and "quiet", its
// plain text companion. A press dims and shrinks it a little on the press spring. Tab reaches it, and
// Space or Return presses the one that has the focus.
Item {
    id: button
    property string text
    property string kind: "ink"
    signal clicked

    readonly property bool ink: kind === "ink"
    readonly property bool down: press.pressed && enabled

    implicitWidth: Math.max(label.implicitWidth + 40, 120)
    implicitHeight: ink ? 54 : 44
    opacity: down ? 0.7 : (enabled ? 1 : 0.4)
    scale: down ? 0.98 : 1
    Behavior on scale { PaperAnimation { spring: Paper.press } }
    Behavior on opacity { PaperAnimation { spring: Paper.press } }

    activeFocusOnTab: true
    Keys.onSpacePressed: if (enabled) button.clicked()
    Keys.onReturnPressed: if (enabled) button.clicked()
    Keys.onEnterPressed: if (enabled) button.clicked()

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: if (enabled) button.clicked()

    // The focus ring, clear of the capsule so that it shows on the dark button as on the plain one.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(Paper.ink.r, Paper.ink.g, Paper.ink.b, 0.45)
        visible: button.activeFocus
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.ink ? Paper.ink : "transparent"
    }
    PlainLabel {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, button.width - 24)
        text: button.text
        font.pixelSize: 17
        font.weight: Font.DemiBold
        font.letterSpacing: -0.17
        color: button.ink ? Paper.paper : Paper.ink
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    MouseArea {
        id: press
        anchors.fill: parent
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
