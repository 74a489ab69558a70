import QtQuick
import Plivok.Console.Look
import Plivok.Ui

// The period chart: earlier periods as faint lines behind the current one, an optional area under it, a
// dashed threshold, and time and value marks. All geometry comes from RwWykresModel.
Item {
    id: chart
    property RwPaleta rw: Rw.jasne
    property var teraz: []
    property var cienie: []
    property real wysokosc: 160
    property var format: undefined
    property var prog: undefined
    property bool pole: false
    property bool osie: true
    property bool dni: false

    // The value axis is as wide as its widest label, beside the plot.
    readonly property real gutter: osie ? 6 + geometry.valueLabels.reduce((widest, label) =>
                                                   Math.max(widest, Math.ceil(labelMetrics.advanceWidth(label))), 0)
                                        : 0
    readonly property real footer: osie ? 18 : 0

    implicitWidth: 320
    height: wysokosc
    Accessible.role: Accessible.Chart
    Accessible.name: tx("Wykres")

    FontMetrics {
        id: labelMetrics
        font.family: Rw.krojCyfr
        font.pixelSize: 11
    }
    RwWykresModel {
        id: geometry
        teraz: chart.teraz
        cienie: chart.cienie
        prog: chart.prog
        dni: chart.dni
        format: chart.format === undefined ? null : chart.format
        plotWidth: Math.max(0, chart.width - chart.gutter)
        plotHeight: Math.max(0, chart.height - chart.footer)
        pole: chart.pole
        tusz: chart.rw.tusz
        alarm: chart.rw.alarm
    }

    Item {
        id: plot
        width: geometry.plotWidth
        height: geometry.plotHeight

        Repeater {
            model: chart.osie ? geometry.valueTicks : []
            Rectangle {
                required property var modelData
                y: modelData.at
                width: plot.width
                height: 1
                color: chart.rw.kreska2
            }
        }
        Repeater {
            model: chart.osie ? geometry.timeTicks : []
            Rectangle {
                required property var modelData
                x: modelData.at
                width: 1
                height: plot.height
                color: chart.rw.kreska2
            }
        }
        // The lines, the area and the threshold, drawn as one picture above the grid.
        RwRysunek {
            anchors.fill: parent
            szkic: geometry.szkic
        }
    }
    Repeater {
        model: chart.osie ? geometry.valueTicks : []
        RwText {
            required property var modelData
            rw: chart.rw
            x: plot.width + 6
            y: Math.max(0, Math.min(plot.height - height, modelData.at - height / 2))
            text: modelData.label
            cyfry: true
            font.pixelSize: 11
            color: chart.rw.tusz3
        }
    }
    Repeater {
        model: chart.osie ? geometry.timeTicks : []
        RwText {
            required property var modelData
            rw: chart.rw
            x: Math.max(0, Math.min(plot.width - width, modelData.at - width / 2))
            y: plot.height + 3
            text: modelData.label
            cyfry: true
            font.pixelSize: 11
            color: chart.rw.tusz3
        }
    }
}
