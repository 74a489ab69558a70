import QtQuick
import Plivok.Ui

// The running text of a first-run card.
PlainLabel {
    property real size: 17
    property real spacing: 3.74

    width: parent ? parent.width : implicitWidth
    font.pixelSize: size
    font.letterSpacing: -0.17
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(size * 1.21 + spacing)
    color: Paper.inkSoft
    wrapMode: Text.Wrap
}
