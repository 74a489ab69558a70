import QtQuick
import Plivok.Ui

// One line of explanation, wrapped to the screen's width.
PlainLabel {
    width: 292
    topPadding: 6
    bottomPadding: 6
    font.pixelSize: 12
    color: Paper.secondary
    wrapMode: Text.Wrap
}
