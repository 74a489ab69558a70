import QtQuick
import Plivok.Ui

// A scroll area exactly as tall as its content until the content outgrows `maxHeight`, then it
// scrolls, with its indicator shown; only then does it bounce.
Flickable {
    id: scroll
    property real maxHeight: 220
    default property alias content: holder.data

    readonly property bool scrolls: Rules.cappedScrolls(maxHeight, holder.implicitHeight)

    implicitWidth: holder.implicitWidth
    implicitHeight: Rules.cappedHeight(maxHeight, holder.implicitHeight)
    contentWidth: width
    contentHeight: holder.implicitHeight
    interactive: scrolls
    boundsBehavior: scrolls ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
    clip: true

    Column {
        id: holder
        width: scroll.width
    }

    Rectangle {
        parent: scroll
        visible: scroll.scrolls
        x: scroll.width - width - 2
        y: 2 + (scroll.height - 4 - height) * (scroll.contentY / Math.max(1, scroll.contentHeight - scroll.height))
        width: 4
        height: Math.max(16, (scroll.height - 4) * scroll.height / Math.max(1, scroll.contentHeight))
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.3)
    }
}
