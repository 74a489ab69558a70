import QtQuick
import Plivok.Console.Look

// The ring round a control that holds the keyboard focus, as the console's buttons draw it: 3 outside
// the control's edge, 2 wide, in ink, so that it stands out from any paper it is drawn on (the faint
// line colours do not). It lies over its parent and shows while `cel` (the parent unless told) has the
// active focus.
Rectangle {
    property RwPaleta rw: Rw.jasne
    property Item cel: parent
    /// The corner of the control the ring follows; a capsule unless told.
    property real zaokraglenie: height / 2

    anchors.fill: parent
    anchors.margins: -3
    radius: zaokraglenie
    color: "transparent"
    border.width: 2
    border.color: rw.tusz
    visible: cel !== null && cel.activeFocus
}
