import QtQuick
import Plivok.Console.Look

// A thin gauge: `ile` of `zIle`, with a red tick at the threshold.
Item {
    id: gauge
    property RwPaleta rw: Rw.jasne
    property real ile: 0
    property real zIle: 0
    property var prog: undefined

    readonly property var tick: Rw.gaugeTick(zIle, prog, width)

    implicitWidth: 200
    // The gauge is 8 high; the threshold tick stands 4 above and 4 below it without taking room.
    implicitHeight: 8
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Rw.gaugeLabel(ile, zIle)

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 8
        radius: 4
        color: gauge.rw.kreska2
        border.width: 0.5
        border.color: gauge.rw.kreska
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width * Rw.gaugeFraction(gauge.ile, gauge.zIle)
        height: 8
        radius: 4
        color: gauge.rw.tusz
    }
    Rectangle {
        objectName: "prog"
        visible: gauge.tick !== undefined
        x: gauge.tick === undefined ? 0 : gauge.tick
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 16
        radius: 1
        color: gauge.rw.alarm
    }
}
