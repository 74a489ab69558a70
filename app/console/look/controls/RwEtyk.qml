import QtQuick
import Plivok.Console.Look

// A caption.
RwText {
    property string tekst
    text: tekst
    font.pixelSize: 13
    font.weight: Font.Medium
    color: rw.tusz2
}
