import QtQuick
import Plivok.Ui

// Wraps a view that can fly into the status icon: while `active` it shrinks towards the point of its
// top edge at `anchor` (0 leading, 1 trailing), rises by `rise` and fades. The caller picks the
// spring; `animated` false jumps.
Item {
    id: flight
    default property alias content: holder.data
    property real anchor: 0.5
    property real rise: 0
    property bool active: false
    property bool animated: true
    property var spring: Paper.settle

    readonly property var pose: Rules.intoIcon(active, rise)
    property real flyScale: pose.scale
    property real flyDy: pose.dy

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: pose.opacity

    Behavior on flyScale { enabled: flight.animated; PaperAnimation { spring: flight.spring } }
    Behavior on flyDy { enabled: flight.animated; PaperAnimation { spring: flight.spring } }
    Behavior on opacity { enabled: flight.animated; PaperAnimation { spring: flight.spring } }

    Item {
        id: holder
        anchors.fill: parent
        transform: [
            Scale {
                origin.x: flight.anchor * flight.width
                origin.y: 0
                xScale: flight.flyScale
                yScale: flight.flyScale
            },
            Translate { y: flight.flyDy }
        ]
    }
}
