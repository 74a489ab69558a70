import QtQuick
import Plivok.Console.Look
import Plivok.Ui

// A one-line field on the paper: a rounded well 36 high, the hint inside it while it is empty, masked for
// secrets. The full width offered unless `szer` gives its own; monospaced type for keys and codes. The text
// is the caller's through `text`; Enter gives `accepted`, and editing alone gives nothing else.
Rectangle {
    id: field
    property RwPaleta rw: Rw.jasne
    property alias text: input.text
    property string podpowiedz
    property bool tajne: false
    /// A width of its own; 0 takes the full width offered.
    property real szer: 0
    property bool mono: false
    property alias input: input
    /// Where Tab goes from here.
    property Item dalej: null
    signal accepted

    implicitWidth: szer > 0 ? szer : 280
    implicitHeight: 36
    width: szer > 0 ? szer : (parent ? parent.width : implicitWidth)
    height: 36
    radius: 10
    color: rw.papier2
    border.width: 0.5
    border.color: rw.kreska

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
        font.family: field.mono ? Paper.monoFamily : Paper.family
        font.pixelSize: field.mono ? 13 : 14
        clip: true
        selectByMouse: true
        echoMode: field.tajne ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        inputMethodHints: field.tajne ? Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone
        Accessible.name: field.podpowiedz
        activeFocusOnTab: true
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
        font.family: input.font.family
        font.pixelSize: input.font.pixelSize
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
