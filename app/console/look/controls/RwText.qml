import QtQuick
import Plivok.Console.Look
import Plivok.Ui

// Every console text: plain, in the console's font, in ink unless the caller chooses.
PlainLabel {
    property RwPaleta rw: Rw.jasne
    /// Figures that must line up (counters, table figures, chart labels) take the face whose digits are
    /// all one width.
    property bool cyfry: false
    color: rw.tusz
    font.family: cyfry ? Rw.krojCyfr : Paper.family
    // Screen readers read what the console shows as it stands.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
