import QtQuick
import Plivok.Ui

// A small capsule button on a notice: white words, and a symbol before them when there is one.
Item {
    id: button
    property string text
    property string symbol
    property string tip
    signal clicked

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
        onClicked: button.clicked()
    }
}
