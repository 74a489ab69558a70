import QtQuick
import Plivok.Ui
import Plivok.Menu
import Plivok.People

// One recipient: its symbol, its name (a person's with its key mark) and, for a card that cannot
// receive, why it cannot be chosen.
KeyButton {
    id: row
    property var target: ({})
    readonly property bool receives: target.receives === true
    readonly property bool hovering: pointer.containsMouse
    signal chosen

    name: target.title || ""
    ringRadius: 10
    width: 292
    implicitHeight: Math.max(20, title.implicitHeight) + 12
    height: implicitHeight
    enabled: receives
    opacity: receives ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.description: receives ? "" : unable.text
    onPressed: if (receives) row.chosen()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(1, 1, 1, row.hovering && row.receives ? 0.07 : 0)
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        onClicked: if (row.receives) row.chosen()
    }
    Item {
        id: icon
        x: 6
        width: 20
        height: parent.height
        Symbol {
            anchors.centerIn: parent
            name: row.target.symbol || ""
            size: 15
            color: Paper.secondary
        }
    }
    Row {
        id: title
        x: icon.x + icon.width + 10
        anchors.verticalCenter: parent.verticalCenter
        width: row.width - x - 6 - (unable.visible ? unable.implicitWidth + 6 : 0)
        spacing: 0
        clip: true
        // A person reads as on the people screen: the title, then the key's mark.
        PersonTitle {
            id: person
            visible: (row.target.mark || "") !== ""
            text: row.target.title || ""
            mark: row.target.mark || ""
            size: 13
            maxWidth: title.width
        }
        PlainLabel {
            visible: !person.visible
            width: Math.min(implicitWidth, title.width)
            text: row.target.title || ""
            font.pixelSize: 13
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    PlainLabel {
        id: unable
        visible: !row.receives
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: tx("Nie odbiera przez internet")
        font.pixelSize: 11
        color: Paper.secondary
    }
}
