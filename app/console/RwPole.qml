import QtQuick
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

    TextInput {
        id: input
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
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
    }
    RwText {
        rw: field.rw
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        visible: input.text.length === 0
        text: field.podpowiedz
        font.pixelSize: 13
        color: field.rw.tusz3
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        acceptedButtons: Qt.NoButton
    }
}
