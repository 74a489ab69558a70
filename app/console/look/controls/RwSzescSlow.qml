import QtQuick
import Plivok.Console.Look

// The six words of a key, numbered, in two rows of three, for two people to read aloud and compare.
// Fewer words leave their cells empty; more than six are not shown.
Rectangle {
    id: view
    property var slowa: []
    property RwPaleta rw: Rw.jasne

    implicitWidth: grid.implicitWidth + 28
    implicitHeight: grid.implicitHeight + 28
    radius: 16
    color: rw.papier2
    // Read once, the words in order; the numbered cells are hidden from a screen reader.
    Accessible.role: Accessible.StaticText
    Accessible.name: (view.slowa || []).slice(0, 6).join(" ")

    Grid {
        id: grid
        x: 14
        y: 14
        columns: 3
        columnSpacing: 18
        rowSpacing: 8
        Repeater {
            model: 6
            Item {
                id: cell
                required property int index
                readonly property bool obecne: index < (view.slowa || []).length
                implicitWidth: obecne ? numer.implicitWidth + 6 + slowo.implicitWidth : 0
                implicitHeight: slowo.implicitHeight
                RwText {
                    id: numer
                    rw: view.rw
                    Accessible.ignored: true
                    visible: cell.obecne
                    // On the word's first baseline.
                    y: slowo.baselineOffset - baselineOffset
                    text: String(cell.index + 1)
                    font.pixelSize: 11
                    color: view.rw.tusz3
                }
                RwText {
                    id: slowo
                    rw: view.rw
                    Accessible.ignored: true
                    x: numer.implicitWidth + 6
                    visible: cell.obecne
                    text: cell.obecne ? view.slowa[cell.index] : " "
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
