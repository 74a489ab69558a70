import QtQuick
import Plivok.Console

// One command of the accounts screen: what it does and its effect, its control at the right end.
Item {
    id: row
    property RwPaleta rw: Rw.jasne
    property string tytul
    property string opis
    default property alias przycisk: slot.data

    implicitHeight: Math.max(texts.height, slot.childrenRect.height) + 20

    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - slot.childrenRect.width - 28)
        spacing: 2
        RwText {
            rw: row.rw
            width: parent.width
            text: row.tytul
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
        RwText {
            rw: row.rw
            width: parent.width
            text: row.opis
            font.pixelSize: 13
            color: row.rw.tusz2
            wrapMode: Text.Wrap
        }
    }
    Item {
        id: slot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: row.rw.kreska2
    }
}
