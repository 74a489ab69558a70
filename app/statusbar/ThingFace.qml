import QtQuick
import Plivok.Ui

// A received thing as the round face of a notice: a text's first words on a white circle, a photo or
// film filling the circle, any other file's picture small inside it, else the document symbol.
Item {
    id: thing
    property string file
    property string kind: "file"
    property string words
    property real side: 50

    readonly property bool media: kind === "photo" || kind === "video"

    width: side
    height: side

    Rectangle {
        anchors.fill: parent
        visible: thing.kind === "text"
        radius: width / 2
        color: "white"
        // Three lines stand a little taller than the inset square; they stay centred in the circle.
        PlainLabel {
            anchors.centerIn: parent
            width: parent.width - 18
            text: thing.words
            color: "black"
            font.pixelSize: 9
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
    ThumbnailPicture {
        id: picture
        readonly property real edge: thing.media ? thing.side : 0.6 * thing.side
        anchors.centerIn: parent
        width: edge
        height: edge
        visible: thing.kind !== "text"
        file: thing.kind === "text" ? "" : thing.file
        kind: thing.kind
        side: 0.6 * thing.side
        fills: thing.media
        radius: thing.media ? edge / 2 : 0
    }
    Symbol {
        anchors.centerIn: parent
        visible: !thing.media && thing.kind !== "text" && !picture.loaded
        name: "doc"
        size: 19
        weight: Font.Medium
    }
}
