import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation

// The editor at the end of a threshold row: "Zmień" opens a popover with the current value; "Dalej"
// prepares the two-key command when the value is a whole number from 1 to 1,000,000.
Item {
    id: editor
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    property string nazwa
    property string tytul
    property real teraz: 0
    /// The editor's state, for those who open it from outside.
    readonly property alias stan: stan

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    RwProgStan {
        id: stan
        reruvu: editor.reruvu
        nazwa: editor.nazwa
        tytul: editor.tytul
        teraz: editor.teraz
        // The field takes the keys while the popover is open; "Zmień" takes them back when it closes
        // (the popover hands them back).
        onOtwarteChanged: if (otwarte) Qt.callLater(() => field.input.forceActiveFocus())
    }
    RwText {
        id: label
        objectName: "zmien"
        rw: editor.rw
        text: tx("Zmień")
        font.pixelSize: 13
        font.weight: Font.Medium
        color: editor.rw.tusz2
        activeFocusOnTab: true
        // A key held down opens it once.
        Keys.onSpacePressed: event => { if (!event.isAutoRepeat) stan.zmien() }
        Keys.onReturnPressed: event => { if (!event.isAutoRepeat) stan.zmien() }
        Keys.onEnterPressed: event => { if (!event.isAutoRepeat) stan.zmien() }
        Accessible.role: Accessible.Button
        Accessible.name: text + " " + editor.tytul
        Accessible.onPressAction: stan.zmien()
        RwObwodka {
            rw: editor.rw
            anchors.margins: -4
            zaokraglenie: 5
        }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: stan.zmien()
        }
    }
    RwDymek {
        rw: editor.rw
        kotwica: editor
        otwarte: stan.otwarte
        powrot: label
        onZamknij: stan.otwarte = false
        Row {
            spacing: 10
            Keys.onEscapePressed: stan.otwarte = false
            RwPole {
                id: field
                anchors.verticalCenter: parent.verticalCenter
                rw: editor.rw
                szer: 120
                podpowiedz: String(stan.teraz)
                text: stan.wartosc
                onTextChanged: stan.wartosc = text
            }
            RwPrzycisk {
                anchors.verticalCenter: parent.verticalCenter
                rw: editor.rw
                text: tx("Dalej")
                onClicked: stan.dalej()
            }
        }
    }
}
