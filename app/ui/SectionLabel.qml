import QtQuick
import Plivok.Ui

// The small heading above a group of rows.
PlainLabel {
    leftPadding: 2
    font.pixelSize: 11
    font.weight: Font.DemiBold
    color: Paper.secondary
}
