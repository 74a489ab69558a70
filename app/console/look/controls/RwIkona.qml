import QtQuick
import Plivok.Console.Look
import Plivok.Ui

// A plain symbol button: no bezel, the whole frame takes clicks, and a tooltip after a moment's rest.
Item {
    id: button
    property RwPaleta rw: Rw.jasne
    property string symbol
    property real size: 15
    property string tip
    signal clicked

    implicitWidth: 32
    implicitHeight: 32
    activeFocusOnTab: true
    // A key held down clicks once.
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) button.clicked() }
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) button.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) button.clicked() }
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: button.clicked()

    Symbol {
        anchors.centerIn: parent
        name: button.symbol
        size: button.size
        weight: Font.Medium
        color: button.rw.tusz2
        opacity: press.pressed ? 0.6 : 1
    }
    RwObwodka {
        rw: button.rw
        anchors.margins: 0
        zaokraglenie: 8
    }
    MouseArea {
        id: press
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    HoverTip {
        anchors.top: parent.bottom
        anchors.topMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        text: button.tip
        hovering: press.containsMouse
    }
}
