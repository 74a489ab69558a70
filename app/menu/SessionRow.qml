import QtQuick
import Plivok.Ui
import Plivok.Menu

// One coding session: its picture, its name, tool, folder and age, and what it does now. A click opens
// it in its desktop app; the context menu holds the rest. The prompt shows under the pointer.
KeyButton {
    id: row
    property MenuModel menu: null
    property string sessionId
    property string title
    property string detail
    /// "working", "ready", "inApp" or "failed".
    property string rowState
    property string stateWord
    property string prompt
    property string picture
    readonly property bool hovering: pointer.containsMouse
    // A press puts the tip away until the pointer leaves, so it never sits beside the context menu.
    property bool tipDismissed: false
    signal contextMenu(real x, real y)

    name: title
    ringRadius: Paper.rowRadius
    // Over the rows below, so the prompt's tip shows whole.
    z: hovering ? 1 : 0
    implicitWidth: 292
    implicitHeight: Math.max(thumb.height, lines.implicitHeight) + 12
    Accessible.role: Accessible.ListItem
    Accessible.description: stateWord !== "" ? detail + ", " + stateWord : detail
    onPressed: menu.openSession(sessionId)
    Keys.onMenuPressed: row.contextMenu(width / 2, height / 2)

    Rectangle {
        anchors.fill: parent
        radius: Paper.rowRadius
        color: Qt.rgba(1, 1, 1, row.hovering ? 0.07 : 0)
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: row.tipDismissed = true
        onContainsMouseChanged: if (!containsMouse) row.tipDismissed = false
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.contextMenu(mouse.x, mouse.y)
            else
                row.pressed()
        }
    }
    SessionThumbnail {
        id: thumb
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        attachments: row.picture !== "" ? [row.picture] : []
        side: 38
    }
    Column {
        id: lines
        anchors.left: thumb.right
        anchors.leftMargin: 10
        anchors.right: trailing.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        PlainLabel {
            width: parent.width
            text: row.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PlainLabel {
            width: parent.width
            text: row.detail
            font.pixelSize: 11
            color: Paper.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: row.rowState === "inApp" ? arrow.width + 4 : status.implicitWidth
        height: Math.max(arrow.height, status.implicitHeight)

        Symbol {
            id: arrow
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: row.rowState === "inApp"
            opacity: row.hovering ? 1 : 0
            name: "arrow.up.right"
            size: 10
            weight: Font.DemiBold
            color: Paper.secondary
        }
        StatusLabel {
            id: status
            anchors.verticalCenter: parent.verticalCenter
            visible: row.rowState !== "inApp"
            menu: row.menu
            sessionState: row.rowState
            word: row.stateWord
        }
    }
    HoverTip {
        x: Math.max(0, Math.min(row.width - width, 44))
        y: row.height + 2
        hovering: row.hovering && !row.tipDismissed
        text: row.prompt
        wrapWidth: 260
    }
}
