import QtQuick
import Plivok.Console
import QtQuick.Controls.Basic

// What a screen shows until its record arrives.
Item {
    property RwPaleta rw: Rw.jasne
    width: parent ? parent.width : 320
    implicitWidth: 320
    implicitHeight: 320
    BusyIndicator {
        anchors.centerIn: parent
        width: 24
        height: 24
        running: true
        palette.dark: parent.rw.tusz3
    }
}
