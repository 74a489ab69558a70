import QtQuick
import Plivok.Ui

// The placeholder of an empty list: a light symbol over a short centred text.
Item {
    id: empty
    property string symbol
    property string text

    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 56

    Column {
        id: column
        x: 20
        y: 28
        width: empty.width - 40
        spacing: 8

        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.symbol
            size: 22
            weight: Font.Light
            color: Paper.secondary
        }
        PlainLabel {
            width: parent.width
            text: empty.text
            font.pixelSize: 12
            color: Paper.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
