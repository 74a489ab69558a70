import QtQuick
import Plivok.Console.Look
import Plivok.Ui

// The console's button: an ink, quiet or alarm capsule, small or large, its own width or the full one.
Item {
    id: button
    property RwPaleta rw: Rw.jasne
    property string text
    /// A symbol before the label, when one is named.
    property string symbol
    property string rodzaj: "tusz"
    property bool duzy: false
    property bool pelny: false
    signal clicked

    readonly property bool down: press.pressed && enabled

    readonly property real symbolWidth: symbol !== "" ? mark.implicitWidth + 8 : 0
    implicitWidth: label.implicitWidth + symbolWidth + 2 * (duzy ? 22 : 16)
    implicitHeight: duzy ? 50 : 36
    width: pelny && parent ? parent.width : implicitWidth
    height: implicitHeight
    opacity: down ? 0.75 : (enabled ? 1 : 0.4)
    scale: down ? 0.98 : 1
    Behavior on scale { PaperAnimation { spring: Paper.press } }
    Behavior on opacity { PaperAnimation { spring: Paper.press } }

    activeFocusOnTab: true
    // A key held down clicks once: its repeats are taken and dropped.
    Keys.onSpacePressed: event => { if (enabled && !event.isAutoRepeat) button.clicked() }
    Keys.onReturnPressed: event => { if (enabled && !event.isAutoRepeat) button.clicked() }
    Keys.onEnterPressed: event => { if (enabled && !event.isAutoRepeat) button.clicked() }
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: if (enabled) button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: button.rodzaj === "alarm" ? rw.alarm : button.rodzaj === "cichy" ? rw.papier2 : rw.tusz
        border.width: button.rodzaj === "cichy" ? 0.5 : 0
        border.color: rw.kreska
    }
    RwObwodka { rw: button.rw }
    Symbol {
        id: mark
        visible: button.symbol !== ""
        anchors.right: label.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        name: button.symbol
        size: label.font.pixelSize
        weight: Font.DemiBold
        color: label.color
    }
    RwText {
        id: label
        rw: button.rw
        anchors.verticalCenter: parent.verticalCenter
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: button.symbolWidth / 2
        width: Math.min(implicitWidth, button.width - button.symbolWidth - 2 * (button.duzy ? 22 : 16))
        text: button.text
        font.pixelSize: button.duzy ? 16 : 14
        font.weight: Font.DemiBold
        font.letterSpacing: -0.15
        maximumLineCount: 1
        elide: Text.ElideRight
        color: button.rodzaj === "alarm" ? "white" : button.rodzaj === "cichy" ? rw.tusz : rw.papier
        // The button carries the name.
        Accessible.ignored: true
    }
    MouseArea {
        id: press
        anchors.fill: parent
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
