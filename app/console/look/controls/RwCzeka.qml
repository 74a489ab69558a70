import QtQuick
import QtQuick.Shapes
import Plivok.Console.Look
import Plivok.Ui

// What a screen shows until its record arrives: a small turning arc, centred, at least 320 high.
Item {
    id: waiting
    property RwPaleta rw: Rw.jasne
    width: parent ? parent.width : 320
    implicitWidth: 320
    implicitHeight: 320
    Accessible.role: Accessible.Animation

    Shape {
        anchors.centerIn: parent
        width: 18
        height: 18
        ShapePath {
            strokeWidth: 2
            strokeColor: waiting.rw.tusz3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 9
                centerY: 9
                radiusX: 7.5
                radiusY: 7.5
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimation on rotation {
            running: !Paper.reduceMotion
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
