import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window

// The console window's content: the working panel while a session is open, else the lock view; the
// command card and a proposed server lie over either, each on its own dimmed layer, the server above
// the card; the secret prompt lies over everything.
Rectangle {
    id: root
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    /// The operator key's prompt, which asks in this window.
    property ConsolePrompt pytanie

    implicitWidth: 1368
    implicitHeight: 896
    color: rw.papier

    ReruvuWidokStan {
        id: stan
        reruvu: root.reruvu
    }

    // The shown view holds the keyboard focus, so that Return presses the lock view's open button; a layer
    // that goes hands the keys back to what lies under it.
    function oddajKlawisze() {
        if (propozycjaLayer.shown && propozycjaLayer.item)
            propozycjaLayer.item.forceActiveFocus()
        else if (cardLayer.shown && cardLayer.item)
            cardLayer.item.forceActiveFocus()
        else
            main.forceActiveFocus()
    }
    Loader {
        id: main
        anchors.fill: parent
        focus: true
        sourceComponent: stan.panel ? panel : lock
    }
    Component {
        id: panel
        RwPanel { reruvu: root.reruvu; rw: root.rw }
    }
    Component {
        id: lock
        RwZamek { focus: true; reruvu: root.reruvu; rw: root.rw }
    }

    RwWarstwa {
        id: cardLayer
        anchors.fill: parent
        shown: stan.karta
        onShownChanged: if (!shown) root.oddajKlawisze()
        klucz: stan.kartaId
        tresc: Component {
            RwKartaPolecenia { reruvu: root.reruvu; rw: root.rw }
        }
    }
    RwWarstwa {
        id: propozycjaLayer
        anchors.fill: parent
        shown: stan.propozycja
        onShownChanged: if (!shown) root.oddajKlawisze()
        tresc: Component {
            RwPolaczenie { reruvu: root.reruvu; rw: root.rw }
        }
    }
    RwPytanie {
        anchors.fill: parent
        reruvu: root.reruvu
        rw: root.rw
        pytanie: root.pytanie
        onShownChanged: if (!shown) root.oddajKlawisze()
    }
}
