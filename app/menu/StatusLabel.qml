import QtQuick
import Plivok.Ui
import Plivok.Menu

// What a session does now, on the right of its row: "Pracuje" with a blinking cursor, "Gotowa", or
// "Nie ruszyła" dimmed. A session living on in the desktop app shows nothing here.
Row {
    id: label
    property MenuModel menu: null
    /// "working", "ready", "inApp" or "failed".
    property string sessionState
    property string word
    readonly property color ink: sessionState === "failed" ? Paper.secondary : Qt.rgba(1, 1, 1, 0.8)

    spacing: 3
    Accessible.role: Accessible.StaticText
    Accessible.name: word

    PlainLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: label.word
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: label.ink
    }
    TerminalCursor {
        anchors.verticalCenter: parent.verticalCenter
        visible: label.sessionState === "working"
        menu: label.menu
        color: label.ink
    }
}
