import QtQuick
import Plivok.Ui
import Plivok.Console

// A form's text field: recessed paper and a hairline, 36 high, the full width unless given one. The
// text belongs to the caller: it is shown from `tekst`, and every edit comes back through `edytowano`.
// Enter runs `naEnter`.
Rectangle {
    id: field
    property string podpowiedz
    property string tekst
    /// A width of its own; 0 takes the full width offered.
    property real szer: 0
    property bool mono: false
    property RwPaleta rw: Rw.jasne
    signal edytowano(string tekst)
    signal naEnter

    implicitWidth: szer > 0 ? szer : 200
    implicitHeight: 36
    width: szer > 0 ? szer : (parent ? parent.width : implicitWidth)
    height: 36
    radius: 10
    color: rw.papier2
    border.width: 0.5
    border.color: rw.kreska

    TextInput {
        id: input
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        text: field.tekst
        font.family: field.mono ? Paper.monoFamily : Paper.family
        font.pixelSize: field.mono ? 12.5 : 13.5
        color: field.rw.tusz
        clip: true
        selectByMouse: true
        selectionColor: field.rw.kreska
        selectedTextColor: field.rw.tusz
        Accessible.name: field.podpowiedz
        onTextEdited: field.edytowano(text)
        onAccepted: field.naEnter()
    }
    RwText {
        rw: field.rw
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length === 0
        text: field.podpowiedz
        font.family: input.font.family
        font.pixelSize: input.font.pixelSize
        color: field.rw.tusz3
        elide: Text.ElideRight
    }
}
