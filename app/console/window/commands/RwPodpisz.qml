import QtQuick
import Plivok.Ui
import Plivok.Console.Look

// The button that signs with the operator key: the console's signing symbol and "Podpisz", as the command
// card and the sheet of waiting commands both show it.
RwPrzycisk {
    id: button
    text: ""
    implicitWidth: label.implicitWidth + 2 * (duzy ? 22 : 16)
    Accessible.name: tx("Podpisz")

    readonly property color ink: rodzaj === "alarm" ? "white" : rodzaj === "cichy" ? rw.tusz : rw.papier

    Row {
        id: label
        anchors.centerIn: parent
        spacing: 8
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "key"
            size: button.duzy ? 16 : 14
            weight: Font.DemiBold
            color: button.ink
        }
        RwText {
            rw: button.rw
            anchors.verticalCenter: parent.verticalCenter
            text: tx("Podpisz")
            font.pixelSize: button.duzy ? 16 : 14
            font.weight: Font.DemiBold
            font.letterSpacing: -0.15
            color: button.ink
            // The button carries the name.
            Accessible.ignored: true
        }
    }
}
