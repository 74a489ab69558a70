import QtQuick
import Plivok.Ui

// The clipboard button in the corner of a tile: a check mark while the owner's `copied` is set.
Item {
    id: button
    property bool copied: false
    signal clicked

    implicitWidth: 24
    implicitHeight: 24

    Accessible.role: Accessible.Button
    Accessible.name: tx("Kopiuj do schowka")
    Accessible.onPressAction: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(0, 0, 0, hover.containsMouse ? 0.78 : 0.55)
    }
    Symbol {
        id: copyMark
        anchors.centerIn: parent
        name: "doc.on.doc"
        size: 11
        weight: Font.DemiBold
        color: "white"
        opacity: button.copied ? 0 : 1
        scale: button.copied ? 0.6 : 1
        Behavior on opacity { PaperAnimation { spring: Paper.pop } }
        Behavior on scale { PaperAnimation { spring: Paper.pop } }
    }
    Symbol {
        anchors.centerIn: parent
        name: "checkmark"
        size: 11
        weight: Font.DemiBold
        color: "white"
        opacity: button.copied ? 1 : 0
        scale: button.copied ? 1 : 0.6
        Behavior on opacity { PaperAnimation { spring: Paper.pop } }
        Behavior on scale { PaperAnimation { spring: Paper.pop } }
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    HoverTip {
        x: (button.width - width) / 2
        y: button.height + 4
        hovering: hover.containsMouse
        text: button.copied ? tx("Skopiowano") : tx("Kopiuj do schowka")
    }
}
