import QtQuick
import Plivok.Console.Look

// One figure and its unit, small or large, on one baseline.
Row {
    id: value
    property RwPaleta rw: Rw.jasne
    property string tekst
    property bool duza: false
    property color color: rw.tusz

    readonly property var parts: Rw.valueParts(tekst)
    spacing: 4
    baselineOffset: figure.baselineOffset

    RwText {
        id: figure
        rw: value.rw
        text: value.parts.figure
        cyfry: true
        font.pixelSize: value.duza ? 30 : 21
        font.weight: Font.DemiBold
        font.letterSpacing: value.duza ? -1.0 : -0.5
        maximumLineCount: 1
        color: value.color
    }
    RwText {
        rw: value.rw
        visible: value.parts.unit !== undefined
        anchors.baseline: figure.baseline
        text: visible ? value.parts.unit : ""
        font.pixelSize: value.duza ? 15 : 13
        maximumLineCount: 1
        color: value.rw.tusz3
    }
}
