import QtQuick
import Plivok.Ui
import Plivok.Menu

// One thing that arrived, as a square tile: its picture or its text, its length or file type, a copy
// button under the pointer. A click opens it (a text is copied instead), a drag carries it out, and
// the context menu offers the rest.
KeyButton {
    id: tile
    property MenuModel menu: null
    property string arrivalId
    property string name
    property string kind: "file"
    property string file
    property string text
    property string tip
    property string badge
    property real side: 93
    property bool copied: false
    readonly property bool hovering: pointer.containsMouse
    // A press puts the tip away until the pointer leaves, so it never sits beside the context menu.
    property bool tipDismissed: false
    signal contextMenu(real x, real y)

    name: tip
    ringRadius: 11
    implicitWidth: side
    implicitHeight: side
    Accessible.description: badge
    onPressed: click()
    Keys.onMenuPressed: tile.contextMenu(side / 2, side / 2)
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Copy)) {
            copy()
            event.accepted = true
        } else if (event.key === Qt.Key_Delete) {
            menu.removeItem(arrivalId)
            event.accepted = true
        }
    }

    function copy() {
        menu.copyItem(arrivalId)
        if (!copied) {
            copied = true
            copiedFor.start()
        }
    }
    function click() {
        if (file === "")
            copy()
        else
            menu.openItem(arrivalId)
    }

    Timer {
        id: copiedFor
        interval: 1400
        onTriggered: tile.copied = false
    }

    Item {
        id: face
        anchors.fill: parent
        clip: true

        Rectangle {
            anchors.fill: parent
            visible: tile.kind === "text"
            radius: 11
            color: Qt.rgba(0.18, 0.18, 0.18, 1)

            PlainLabel {
                x: 9
                y: 9
                width: parent.width - 18
                height: parent.height - 18
                text: tile.text
                font.pixelSize: 11
                color: Qt.rgba(1, 1, 1, 0.85)
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
            }
        }
        Thumbnail {
            visible: tile.kind !== "text"
            file: tile.file
            kind: tile.kind
            side: tile.side
            cornerRadius: 11
        }
        Badge {
            visible: tile.badge !== ""
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            text: tile.badge
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 11
        color: Qt.rgba(1, 1, 1, tile.hovering ? 0.08 : 0)
        Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
    }

    MouseArea {
        id: pointer
        property point pressedAt
        property bool dragging: false
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onContainsMouseChanged: if (!containsMouse) tile.tipDismissed = false
        onPressed: mouse => {
            tile.tipDismissed = true
            pressedAt = Qt.point(mouse.x, mouse.y)
            dragging = false
        }
        onPositionChanged: mouse => {
            if (!(mouse.buttons & Qt.LeftButton) || dragging)
                return
            if (Math.abs(mouse.x - pressedAt.x) + Math.abs(mouse.y - pressedAt.y) < 6)
                return
            dragging = true
            tile.menu.dragItem(tile.arrivalId, tile)
        }
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                tile.contextMenu(mouse.x, mouse.y)
            else if (!dragging)
                tile.click()
        }
    }
    CopyButton {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 5
        visible: opacity > 0
        opacity: tile.hovering || tile.copied ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
        copied: tile.copied
        onClicked: tile.copy()
    }
    HoverTip {
        x: Math.max(0, (tile.width - width) / 2)
        y: tile.height + 4
        hovering: tile.hovering && !tile.tipDismissed
        text: tile.tip
    }
}
