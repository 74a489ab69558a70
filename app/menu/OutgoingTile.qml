import QtQuick
import Plivok.Ui

// The square of one thing to send: a link symbol for a web link, else the file's thumbnail.
Item {
    id: tile
    property var item: null
    property real side: 44

    implicitWidth: side
    implicitHeight: side
    width: side
    height: side

    Rectangle {
        anchors.fill: parent
        visible: tile.item !== null && tile.item.link
        radius: tile.side * 0.2
        color: Qt.rgba(1, 1, 1, 0.08)
        Symbol {
            anchors.centerIn: parent
            name: "link"
            size: tile.side * 0.34
            weight: Font.Medium
            color: Paper.secondary
        }
    }
    Thumbnail {
        visible: tile.item !== null && !tile.item.link
        file: tile.item && !tile.item.link ? tile.item.file : ""
        kind: tile.item ? tile.item.kind : "file"
        side: tile.side
        cornerRadius: tile.side * 0.2
    }
}
