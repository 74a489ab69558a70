import QtQuick
import Plivok.Ui

// A decision about one person on a card: a request to exchange files (both buttons act at once), or
// a person shown with a warning, whose risky button takes a second click within five seconds while
// the safe one, the default for Return, acts at once. A found card whose @name changed owner uses the
// warned form too.
WarningCard {
    id: row
    property string letter
    property string title
    property string mark
    property string subtitle
    property bool warned: false
    property string headline
    property string sentence
    property string addTitle
    property string safeTitle
    property string hint
    property bool busy: false
    readonly property bool armed: choice.armed
    signal accept
    signal reject

    warning: warned
    width: 292
    implicitHeight: content.implicitHeight + 20
    activeFocusOnTab: true
    // Return is the safe button's, and only a warned row has one: a plain request is never declined by it.
    Keys.onReturnPressed: if (row.warned && !row.busy) row.reject()
    Keys.onEnterPressed: if (row.warned && !row.busy) row.reject()

    function addClick() {
        if (row.busy)
            return
        if (!row.warned)
            row.accept()
        else
            choice.click()
    }

    TwoClick {
        id: choice
        shown: row.visible
        onConfirmed: row.accept()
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
            subtitle: row.subtitle
            dimmed: row.warned
        }
        PlainLabel {
            visible: row.headline !== ""
            width: parent.width
            text: row.headline
            font.pixelSize: 12
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        PlainLabel {
            objectName: "sentence"
            width: parent.width
            text: Texts.typeset(row.sentence)
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        PlainLabel {
            objectName: "hint"
            visible: row.warned && row.armed
            width: parent.width
            text: row.hint
            font.pixelSize: 11
            color: Paper.warningText
            wrapMode: Text.Wrap
            onVisibleChanged: if (visible) hintIn.restart()
            NumberAnimation on opacity { id: hintIn; from: 0; to: 1; duration: 200; running: false }
        }
        Item {
            width: parent.width
            height: Math.max(addButton.implicitHeight, cancel.height)
            enabled: !row.busy
            PillButton {
                id: safeButton
                objectName: "safeButton"
                visible: !row.warned
                anchors.right: addButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.safeTitle
                enabled: !row.busy
                onClicked: row.reject()
            }
            PillButton {
                id: addButton
                objectName: "addButton"
                x: row.warned ? 0 : parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                text: row.addTitle
                prominent: !row.warned
                armed: row.armed
                enabled: !row.busy
                onClicked: row.addClick()
            }
            CancelCircle {
                id: cancel
                visible: row.warned && row.armed
                anchors.left: addButton.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                onClicked: choice.cancel()
            }
            PillButton {
                objectName: "warnedSafeButton"
                visible: row.warned
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.safeTitle
                prominent: true
                enabled: !row.busy
                onClicked: row.reject()
            }
        }
    }
}
