import QtQuick
import Plivok.Ui

// A file as a square tile: its picture once the media helper has drawn one, until then "Aa" for a
// text or the document symbol. A new file clears the old picture at once.
Item {
    id: thumbnail
    property string file
    property string kind: "file"
    property real side: 38
    property real cornerRadius: 8

    implicitWidth: side
    implicitHeight: side

    Rectangle {
        anchors.fill: parent
        radius: thumbnail.cornerRadius
        color: Qt.rgba(1, 1, 1, 0.08)
    }
    ThumbnailPicture {
        id: picture
        readonly property real inset: Rules.thumbnailInset(thumbnail.kind, thumbnail.side)
        x: inset
        y: inset
        width: thumbnail.side - 2 * inset
        height: thumbnail.side - 2 * inset
        file: thumbnail.kind === "text" ? "" : thumbnail.file
        kind: thumbnail.kind
        side: thumbnail.side
        fills: Rules.thumbnailFills(thumbnail.kind)
        radius: inset > 0 ? 0 : thumbnail.cornerRadius
    }
    PlainLabel {
        anchors.centerIn: parent
        visible: !picture.loaded && thumbnail.kind === "text"
        text: "Aa"
        font.pixelSize: Math.max(1, Math.round(0.3 * thumbnail.side))
        font.weight: Font.DemiBold
    }
    Symbol {
        anchors.centerIn: parent
        visible: !picture.loaded && thumbnail.kind !== "text"
        name: "doc"
        size: 0.32 * thumbnail.side
        weight: Font.Light
        color: Paper.secondary
    }
}
