import QtQuick
import Plivok.Ui

// The number the owner and the person compare, each on their own device, in two lines of three
// groups; below it since when the person is checked, or the button that confirms the match.
Column {
    id: panel
    property string firstLine
    property string secondLine
    property string note
    property string checked
    signal confirm

    spacing: 8
    Column {
        spacing: 3
        Accessible.role: Accessible.StaticText
        Accessible.name: panel.firstLine + " " + panel.secondLine
        TextEdit {
            objectName: "numberTop"
            text: panel.firstLine
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            color: "white"
            font.family: Paper.monoFamily
            font.pixelSize: 15
            font.weight: Font.Medium
        }
        TextEdit {
            objectName: "numberBottom"
            text: panel.secondLine
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            color: "white"
            font.family: Paper.monoFamily
            font.pixelSize: 15
            font.weight: Font.Medium
        }
    }
    PlainLabel {
        width: panel.width
        text: Texts.typeset(panel.note)
        font.pixelSize: 11
        color: Paper.secondary
        wrapMode: Text.Wrap
    }
    PlainLabel {
        visible: panel.checked !== ""
        text: panel.checked
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Paper.secondary
    }
    PillButton {
        objectName: "confirmButton"
        visible: panel.checked === ""
        text: tx("Zgadza się")
        prominent: true
        onClicked: panel.confirm()
    }
}
