import QtQuick
import Plivok.Ui

// The number the owner and the person compare, each on their own device, in two lines of three
// groups; below it since when the person is checked, or the button that confirms the match.
Column {
    id: panel
    property string top
    property string bottom
    property string note
    property string checked
    signal confirm

    spacing: 8
    Column {
        spacing: 3
        Accessible.role: Accessible.StaticText
        Accessible.name: panel.top + " " + panel.bottom
        TextEdit {
            objectName: "numberTop"
            text: panel.top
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
            text: panel.bottom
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
        font.pixelSize: 11.5
        color: Paper.secondary
        wrapMode: Text.Wrap
    }
    PlainLabel {
        visible: panel.checked !== ""
        text: panel.checked
        font.pixelSize: 11.5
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
