import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window

// The dialog that asks for the operator key's PIN or passphrase, laid over the whole window while the
// prompt asks. What is typed goes to the prompt on OK and the fields are emptied at once.
Item {
    id: view
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    property ConsolePrompt pytanie

    readonly property bool shown: pytanie !== null && pytanie.shown
    visible: shown
    focus: shown

    function send() {
        if (view.pytanie.ready(first.text, second.text))
            view.pytanie.answer(first.text, second.text)
    }
    function empty() {
        first.clear()
        second.clear()
        first.input.forceActiveFocus()
    }

    // After the view's own focus has settled, or it would take the keys back from the field.
    onShownChanged: if (shown) Qt.callLater(view.empty)
    Keys.onEscapePressed: view.pytanie.cancel()

    Connections {
        target: view.pytanie
        function onWyczysc() { view.empty() }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.28
    }
    // Nothing under the dialog takes the pointer or the keys while it is up: Shift+Tab goes round it too.
    RwOgrodzenie {
        obszar: view
        czynne: view.shown
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    RwKartka {
        id: card
        rw: view.rw
        anchors.centerIn: parent
        width: 400
        height: body.implicitHeight + 56

        Column {
            id: body
            width: parent.width
            spacing: 14

            RwText {
                rw: view.rw
                width: parent.width
                text: view.pytanie ? view.pytanie.tytul : ""
                font.pixelSize: 24
                font.weight: Font.DemiBold
                font.letterSpacing: -0.8
                wrapMode: Text.Wrap
            }
            RwText {
                rw: view.rw
                width: parent.width
                text: view.pytanie ? view.pytanie.tresc : ""
                font.pixelSize: 15
                lineHeightMode: Text.FixedHeight
                lineHeight: 21
                color: view.rw.tusz2
                wrapMode: Text.Wrap
            }
            Column {
                width: parent.width
                spacing: 6
                RwPole {
                    id: first
                    rw: view.rw
                    tajne: true
                    podpowiedz: view.pytanie ? view.pytanie.pole : ""
                    dalej: view.pytanie && view.pytanie.nowy ? second.input : anuluj
                    onAccepted: view.pytanie && view.pytanie.nowy && second.text === "" ? second.input.forceActiveFocus() : view.send()
                }
            }
            Column {
                width: parent.width
                spacing: 6
                visible: view.pytanie !== null && view.pytanie.nowy
                RwPole {
                    id: second
                    rw: view.rw
                    tajne: true
                    podpowiedz: view.pytanie ? view.pytanie.powtorzenie : ""
                    dalej: anuluj
                    onAccepted: view.send()
                }
            }
            RwDrobny {
                rw: view.rw
                width: parent.width
                visible: tekst !== ""
                tekst: view.pytanie ? view.pytanie.blad : ""
                alarm: true
                wrapMode: Text.Wrap
            }
            Row {
                width: parent.width
                spacing: 10
                // Tab goes round the prompt alone: the fields, "Anuluj", "OK" when it can be pressed.
                RwPrzycisk {
                    id: anuluj
                    rw: view.rw
                    width: (parent.width - 10) / 2
                    KeyNavigation.tab: ok.enabled ? ok : first.input
                    // Said outright: the one that Qt takes from the fields' own order stays that of the
                    // first field, before the prompt asked for the repeat.
                    KeyNavigation.backtab: view.pytanie && view.pytanie.nowy ? second.input : first.input
                    text: tx("Anuluj")
                    rodzaj: "cichy"
                    duzy: true
                    onClicked: view.pytanie.cancel()
                }
                RwPrzycisk {
                    id: ok
                    rw: view.rw
                    width: (parent.width - 10) / 2
                    text: tx("OK")
                    KeyNavigation.tab: first.input
                    duzy: true
                    enabled: view.shown && view.pytanie.rodzaj !== "" && view.pytanie.ready(first.text, second.text)
                    onClicked: view.send()
                }
            }
        }
    }
}
