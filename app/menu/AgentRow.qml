import QtQuick
import Plivok.Ui
import Plivok.Menu

// A coding agent paired over the relay. "Odłącz" takes two clicks: the first arms the row (red, with a
// warning and a way back), the second within five seconds disconnects. The button shows under the
// pointer and stays reachable from the keyboard, the context menu and assistive tools.
KeyButton {
    id: row
    property string agentName
    property bool gone: false
    readonly property bool armed: choice.armed
    readonly property bool hovering: pointer.containsMouse
    signal disconnect
    signal contextMenu(real x, real y)

    /// The button, its menu entry and the assistive action all go through here.
    function disconnectClick() {
        choice.click()
    }

    readonly property string note: armed ? tx("Nie wyśle ani nie odbierze już nic") : gone ? tx("Odłączył się") : ""

    name: agentName
    ringRadius: Paper.rowRadius
    implicitWidth: 292
    implicitHeight: Math.max(lines.implicitHeight, button.implicitHeight, 22) + 10
    Accessible.role: Accessible.ListItem
    Accessible.description: note
    Accessible.onPressAction: row.disconnectClick()
    onPressed: row.disconnectClick()
    Keys.onMenuPressed: row.contextMenu(width / 2, height / 2)

    TwoClick {
        id: choice
        shown: row.visible
        onConfirmed: row.disconnect()
    }

    Rectangle {
        anchors.fill: parent
        radius: Paper.rowRadius
        color: Qt.rgba(1, 1, 1, row.hovering && !row.armed ? 0.07 : 0)
    }
    Rectangle {
        anchors.fill: parent
        radius: Paper.rowRadius
        color: Paper.warningFill
        opacity: row.armed ? 1 : 0
        Behavior on opacity { PaperAnimation { spring: Paper.armed } }
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.RightButton
        onClicked: mouse => row.contextMenu(mouse.x, mouse.y)
    }
    Item {
        id: icon
        x: 6
        width: 20
        height: parent.height
        Symbol {
            anchors.centerIn: parent
            name: "terminal"
            size: 15
            color: Paper.secondary
        }
    }
    Column {
        id: lines
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: cancel.visible ? cancel.left : action.left
        anchors.rightMargin: cancel.visible ? 10 : 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        PlainLabel {
            width: parent.width
            text: row.agentName
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PlainLabel {
            visible: row.note !== ""
            width: parent.width
            text: row.note
            font.pixelSize: 11
            color: row.armed ? Paper.warningText : Paper.secondary
            wrapMode: Text.Wrap
        }
    }
    CancelCircle {
        id: cancel
        visible: row.armed
        anchors.right: action.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        onClicked: choice.cancel()
    }
    Item {
        id: action
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: button.implicitWidth
        height: button.implicitHeight
        opacity: row.hovering || row.armed || row.activeFocus ? 1 : 0

        PillButton {
            id: button
            anchors.fill: parent
            text: tx("Odłącz")
            armed: row.armed
            Accessible.ignored: true
            onClicked: row.disconnectClick()
        }
    }
}
