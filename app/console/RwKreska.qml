import QtQuick
import Plivok.Console
import QtQuick.Shapes

// A sparkline for a table row: one thin continuous line, no axes.
Item {
    id: spark
    property RwPaleta rw: Rw.jasne
    property var punkty: []
    property real wysokosc: 22

    implicitWidth: 90
    height: wysokosc
    Accessible.ignored: true

    RwKreskaModel {
        id: geometry
        punkty: spark.punkty
        plotWidth: spark.width
        plotHeight: spark.height
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 1.3
            strokeColor: spark.rw.tusz
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            PathPolyline { path: geometry.points }
        }
    }
}
