import QtQuick
import Plivok.Ui

// A small capsule button on a notice: white words, and a symbol before them when there is one.
Item {
    id: button
    property string text
    property string symbol
    property string tip
    signal clicked
    /// Where the tooltip shows in the scene's points, and an empty one when it goes.
    signal tipArea(rect area)

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 22

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: tip
    Accessible.onPressAction: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, press.pressed ? 0.28 : 0.18)
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        Symbol {
            visible: button.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: 11
            weight: Font.DemiBold
        }
        PlainLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }
    MouseArea {
        id: press
        anchors.fill: parent
        hoverEnabled: button.tip !== ""
        onClicked: button.clicked()
    }
    HoverTip {
        id: hint
        x: (button.width - width) / 2
        y: button.height + 4
        hovering: press.containsMouse
        text: button.tip
        onVisibleChanged: {
            if (!visible) {
                button.tipArea(Qt.rect(0, 0, 0, 0))
                return
            }
            const corner = hint.mapToItem(null, 0, 0)
            button.tipArea(Qt.rect(corner.x, corner.y, hint.width, hint.height))
        }
    }
}
