import QtQuick
import Plivok.Ui

// A plain square tile with a symbol or a short text on it, in the surrounding text colour.
Item {
    id: glyph
    property string symbol
    property string text
    property real side: 38
    property color color: "white"

    implicitWidth: side
    implicitHeight: side

    Rectangle {
        anchors.fill: parent
        radius: 0.2 * glyph.side
        color: Qt.rgba(1, 1, 1, 0.08)
    }
    Symbol {
        anchors.centerIn: parent
        visible: glyph.symbol !== ""
        name: glyph.symbol
        size: 0.32 * glyph.side
        weight: Font.DemiBold
        color: glyph.color
    }
    PlainLabel {
        anchors.centerIn: parent
        visible: glyph.text !== ""
        text: glyph.text
        font.family: Paper.monoFamily
        font.pixelSize: Math.max(1, Math.round(0.28 * glyph.side))
        font.weight: Font.Bold
        color: glyph.color
    }
}
