import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Ui

// The working panel's header: the screen's title and the last error, the commands waiting for a second
// key, the period of a statistics screen, and refresh (Ctrl+R) and close (Ctrl+L).
Item {
    id: bar
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    signal czekajace

    implicitHeight: 64

    RwPasekStan {
        id: stan
        reruvu: bar.reruvu
    }

    Column {
        id: title
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        // At least 12 free between the title and the tools, each 14 away from it.
        width: Math.max(0, tools.x - 14 - 12 - 14 - x)
        spacing: 3
        RwText {
            rw: bar.rw
            width: parent.width
            text: stan.tytul
            font.pixelSize: 22
            font.weight: Font.Bold
            font.letterSpacing: -0.66
            elide: Text.ElideRight
        }
        RwText {
            rw: bar.rw
            width: parent.width
            visible: stan.komunikat !== ""
            text: stan.komunikat
            font.pixelSize: 12
            color: bar.rw.alarm
            elide: Text.ElideRight
        }
    }
    Row {
        id: tools
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14
        RwPrzycisk {
            anchors.verticalCenter: parent.verticalCenter
            visible: stan.czeka > 0
            rw: bar.rw
            rodzaj: "cichy"
            text: stan.czekaTekst
            onClicked: bar.czekajace()
        }
        RwBeben {
            anchors.verticalCenter: parent.verticalCenter
            visible: stan.beben
            rw: bar.rw
            wybrany: stan.okres
            onWybierz: (key) => stan.wybierzOkres(key)
        }
        RwIkona {
            anchors.verticalCenter: parent.verticalCenter
            rw: bar.rw
            symbol: "arrow.clockwise"
            tip: tx("Odśwież (⌘R)")
            onClicked: stan.odswiez()
        }
        RwIkona {
            anchors.verticalCenter: parent.verticalCenter
            rw: bar.rw
            symbol: "lock"
            tip: tx("Zamknij Reruvu (⌘L)")
            onClicked: stan.zamknij()
        }
    }
    Shortcut {
        sequence: "Ctrl+R"
        onActivated: stan.odswiez()
    }
    Shortcut {
        sequence: "Ctrl+L"
        onActivated: stan.zamknij()
    }
}
