import QtQuick
import Plivok.Console.Look

// A screen's headline: one sentence, a line under it, red when something is wrong.
Column {
    id: headline
    property RwPaleta rw: Rw.jasne
    property string zdanie
    property var pod: undefined
    property bool alarm: false

    spacing: 8
    width: Math.min(820, parent ? parent.width : 820)

    RwText {
        rw: headline.rw
        width: parent.width
        text: headline.zdanie
        font.pixelSize: 30
        font.weight: Font.DemiBold
        font.letterSpacing: -1.05
        wrapMode: Text.Wrap
        color: headline.alarm ? headline.rw.alarm : headline.rw.tusz
    }
    RwText {
        rw: headline.rw
        visible: headline.pod !== undefined && headline.pod !== null && headline.pod !== ""
        width: parent.width
        text: visible ? headline.pod : ""
        font.pixelSize: 14
        wrapMode: Text.Wrap
        color: headline.rw.tusz2
    }
}
