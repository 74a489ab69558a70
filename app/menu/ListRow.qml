import QtQuick
import Plivok.Ui
import Plivok.Menu

// A row of the devices screen: a symbol, a name from outside shown as it is, and an action button
// that shows under the pointer and stays reachable from the keyboard, the context menu and assistive
// tools.
KeyButton {
    id: row
    property string symbol
    property string title
    property string detail
    property string action
    property bool busy: false
    readonly property bool hovering: pointer.containsMouse
    signal perform
    signal contextMenu(real x, real y)

    name: title
    ringRadius: 10
    implicitWidth: 292
    implicitHeight: Math.max(lines.implicitHeight, button.implicitHeight) + 10
    Accessible.role: Accessible.ListItem
    Accessible.description: detail
    Accessible.onPressAction: if (!busy) row.perform()
    onPressed: if (!busy) row.perform()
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
            name: row.symbol
            size: 15
            color: Paper.secondary
        }
    }
    Column {
        id: lines
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: holder.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        PlainLabel {
            width: parent.width
            text: row.title
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PlainLabel {
            visible: row.detail !== ""
            width: parent.width
            text: row.detail
            font.pixelSize: 11
            color: Paper.secondary
        }
    }
    Item {
        id: holder
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        width: button.implicitWidth
        height: button.implicitHeight
        opacity: row.hovering || row.busy || row.activeFocus ? 1 : 0

        PillButton {
            id: button
            anchors.fill: parent
            text: row.action
            enabled: !row.busy
            Accessible.ignored: true
            onClicked: row.perform()
        }
    }
}
