import QtQuick
import Plivok.Console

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

    Loader {
        anchors.fill: parent
        sourceComponent: stan.panel ? panel : lock
    }
    Component {
        id: panel
        RwPanel { reruvu: root.reruvu; rw: root.rw }
    }
    Component {
        id: lock
        RwZamek { reruvu: root.reruvu; rw: root.rw }
    }

    RwWarstwa {
        anchors.fill: parent
        shown: stan.karta
        klucz: stan.kartaId
        tresc: Component {
            RwKartaPolecenia { reruvu: root.reruvu; rw: root.rw }
        }
    }
    RwWarstwa {
        anchors.fill: parent
        shown: stan.propozycja
        tresc: Component {
            RwPolaczenie { reruvu: root.reruvu; rw: root.rw }
        }
    }
    RwPytanie {
        anchors.fill: parent
        reruvu: root.reruvu
        rw: root.rw
        pytanie: root.pytanie
    }
}
