import QtQuick
import Plivok.Ui

// The title of a first-run card: large, tight and wrapped onto as many lines as it needs.
PlainLabel {
    width: parent ? parent.width : implicitWidth
    font.pixelSize: 32
    font.weight: Font.DemiBold
    font.letterSpacing: -1.1
    color: Paper.ink
    wrapMode: Text.Wrap
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
