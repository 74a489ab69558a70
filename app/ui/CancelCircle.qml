import QtQuick
import Plivok.Ui

// The small round button that takes back a choice armed for a second click.
Item {
    id: circle
    signal clicked

    implicitWidth: 22
    implicitHeight: 22
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: tx("Wycofaj")
    Accessible.focusable: true
    Accessible.onPressAction: circle.clicked()
    Keys.onReturnPressed: circle.clicked()
    Keys.onEnterPressed: circle.clicked()
    Keys.onSpacePressed: circle.clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, 0.1)
        border.width: circle.activeFocus ? 2 : 0
        border.color: Qt.rgba(1, 1, 1, 0.55)
    }
    Symbol {
        anchors.centerIn: parent
        name: "xmark"
        size: 10
        weight: Font.DemiBold
        color: "white"
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        onClicked: circle.clicked()
    }
    HoverTip {
        x: (circle.width - width) / 2
        y: circle.height + 4
        hovering: hover.containsMouse
        text: tx("Wycofaj")
    }
}
