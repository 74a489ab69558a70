import QtQuick
import Plivok.Console.Look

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
        tusz: spark.rw.tusz
    }
    RwRysunek {
        anchors.fill: parent
        szkic: geometry.szkic
    }
}
