import QtQuick
import Plivok.Console.Look

// A line of small print, in the alarm colour when it warns.
RwText {
    property string tekst
    property bool alarm: false
    text: tekst
    cyfry: true
    font.pixelSize: 12
    color: alarm ? rw.alarm : rw.tusz3
}
