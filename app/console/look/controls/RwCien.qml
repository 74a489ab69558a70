import QtQuick
import Plivok.Ui

// A black shadow under a rounded shape: lay it in the shape's parent, filling the shape, beneath it.
SoftShadow {
    property real radius: 0
    property real dy: 0
    property real strength: 0.08
    anchors.margins: -blur
    anchors.topMargin: -blur + dy
    anchors.bottomMargin: -blur - dy
    cornerRadius: radius
    color: Qt.rgba(0, 0, 0, strength)
    visible: strength > 0
}
