import QtQuick
<<<<<<< HEAD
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
=======
import Plivok.Console
import Plivok.Ui

// A one-line field on the paper: a rounded well, the hint inside it while it is empty, masked for secrets.
Rectangle {
    id: field
    property RwPaleta rw: Rw.jasne
    property alias text: input.text
    property string podpowiedz
    property bool tajne: false
    property alias input: input
    /// Where Tab goes from here.
    property Item dalej: null
    signal accepted

    implicitWidth: 280
    implicitHeight: 36
    width: parent ? parent.width : implicitWidth
    radius: 10
    color: rw.papier2
    border.width: input.activeFocus ? 1 : 0.5
    border.color: input.activeFocus ? rw.tusz3 : rw.kreska

    function clear() {
        input.clear()
    }
>>>>>>> main

    TextInput {
        id: input
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
<<<<<<< HEAD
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
=======
        color: field.rw.tusz
        selectionColor: field.rw.tusz3
        selectedTextColor: field.rw.papier
        font.family: Paper.family
        font.pixelSize: 13
        clip: true
        selectByMouse: true
        echoMode: field.tajne ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        inputMethodHints: field.tajne ? Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone
        Accessible.name: field.podpowiedz
        KeyNavigation.tab: field.dalej
        onAccepted: field.accepted()
>>>>>>> main
    }
    RwText {
        rw: field.rw
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length === 0
        text: field.podpowiedz
<<<<<<< HEAD
        font.family: input.font.family
        font.pixelSize: input.font.pixelSize
        color: field.rw.tusz3
        elide: Text.ElideRight
=======
        font.pixelSize: 13
        color: field.rw.tusz3
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        acceptedButtons: Qt.NoButton
>>>>>>> main
    }
}
