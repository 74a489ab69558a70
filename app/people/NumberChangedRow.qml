import QtQuick
import Plivok.Ui

// A listed person whose key changed and waits to be checked: "Pokaż numer" (the default for Return)
// opens the number, "Usuń" takes a second click within five seconds.
WarningCard {
    id: row
    property string letter
    property string title
    property string mark
    property string sentence
    property string hint
    readonly property bool armed: choice.armed
    signal show
    signal remove

    warning: true
    width: 292
    implicitHeight: content.implicitHeight + 20
    activeFocusOnTab: true
    Keys.onReturnPressed: row.show()
    Keys.onEnterPressed: row.show()

    TwoClick {
        id: choice
        shown: row.visible
        onConfirmed: row.remove()
    }

    Column {
        id: content
        width: row.width - 20
        spacing: 8
        PersonLine {
            width: parent.width
            letter: row.letter
            title: row.title
            mark: row.mark
        }
        PlainLabel {
            width: parent.width
            text: Texts.typeset(row.sentence)
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        PlainLabel {
            visible: row.armed
            width: parent.width
            text: row.hint
            font.pixelSize: 11
            color: Paper.warningText
            wrapMode: Text.Wrap
        }
        Item {
            width: parent.width
            height: removeButton.implicitHeight
            PillButton {
                id: removeButton
                objectName: "removeButton"
                anchors.verticalCenter: parent.verticalCenter
                text: tx("Usuń")
                armed: row.armed
                onClicked: choice.click()
            }
            CancelCircle {
                visible: row.armed
                anchors.left: removeButton.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                onClicked: choice.cancel()
            }
            PillButton {
                objectName: "showButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: tx("Pokaż numer")
                prominent: true
                onClicked: row.show()
            }
        }
    }
}
