import QtQuick
import Plivok.Console.Look

// Which line is the current period and which are the earlier ones.
Row {
    id: legend
    property RwPaleta rw: Rw.jasne
    property string okres

    spacing: 14
    // The chart's own name says what it is; its legend is not read out, nor are the names in it, which an
    // ignored row would hand on to a screen reader all the same.
    Accessible.ignored: true
    // On the names' baseline, so that a section's title line aligns with them.
    baselineOffset: probe.baselineOffset

    RwText {
        id: probe
        visible: false
        Accessible.ignored: true
        text: "teraz"
        font.pixelSize: 12
    }
    Repeater {
        model: Rw.legend(legend.okres)
        Row {
            required property string modelData
            required property int index
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 2
                radius: 1
                color: legend.rw.tusz
                opacity: Rw.layerOpacity(index)
            }
            RwText {
                rw: legend.rw
                Accessible.ignored: true
                text: modelData
                font.pixelSize: 12
                color: legend.rw.tusz3
            }
        }
    }
}
