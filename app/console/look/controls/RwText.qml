import QtQuick
import Plivok.Console.Look
import Plivok.Ui

// Every console text: plain, in the console's font, in ink unless the caller chooses.
PlainLabel {
    property RwPaleta rw: Rw.jasne
    color: rw.tusz
    // Screen readers read what the console shows as it stands.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
