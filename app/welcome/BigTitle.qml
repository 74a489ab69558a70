import QtQuick
import Plivok.Ui

// One line of the huge title, shrunk down to 70 % of its size before it would not fit.
PlainLabel {
    width: parent ? parent.width : implicitWidth
    height: 80
    font.pixelSize: 66
    font.weight: Font.Bold
    font.letterSpacing: -3.3
    color: Paper.ink
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: Math.round(66 * 0.7)
    verticalAlignment: Text.AlignVCenter
    maximumLineCount: 1
}
