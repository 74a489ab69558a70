import QtQuick
import Plivok.Console.Look

// Rows of a label and its value on recessed paper, ruled between the rows.
Rectangle {
    id: box
    property RwPaleta rw: Rw.jasne
    /// [[label, value], …]
    property var wiersze: []

    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + 4
    radius: 16
    color: rw.papier2

    Column {
        id: column
        x: 14
        y: 2
        width: box.width - 28
        Repeater {
            model: box.wiersze
            Item {
                required property var modelData
                required property int index
                width: column.width
                // The row's spacing of 12 on each side of a gap of at least 8.
                implicitWidth: label.implicitWidth + value.implicitWidth + 32
                height: Math.max(46, Math.max(label.implicitHeight, value.implicitHeight))
                Rectangle {
                    width: parent.width
                    height: 1
                    color: box.rw.kreska
                    visible: index > 0
                }
                RwText {
                    id: label
                    rw: box.rw
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData[0]
                    font.pixelSize: 14
                    color: box.rw.tusz2
                }
                RwText {
                    id: value
                    rw: box.rw
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - label.implicitWidth - 32)
                    text: modelData[1]
                    cyfry: true
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
