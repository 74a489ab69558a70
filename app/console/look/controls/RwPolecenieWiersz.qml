import QtQuick
import Plivok.Console.Look

// A row that offers one command: what it does and its effect on the left, its button at the right end,
// both centred on each other, and a rule along the bottom. The effect wraps onto as many lines as it
// needs, and the row grows with it.
Item {
    id: row
    property string tytul
    property string opis
    property RwPaleta rw: Rw.jasne
    /// The button (or menu) at the right end.
    default property alias przycisk: slot.data

    implicitWidth: title.implicitWidth + 8 + 2 * 14 + slot.width
    implicitHeight: Math.max(texts.height, slot.height) + 20

    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - slot.width - 2 * 14 - 8)
        spacing: 2
        RwText {
            id: title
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
            font.pixelSize: 12
            color: row.rw.tusz3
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
