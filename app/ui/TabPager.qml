import QtQuick
import Plivok.Ui

// Two tabs that slide past each other; as tall as the tab in view. It animates only when the caller
// sets `animated` around a change of tab.
Item {
    id: tabs
    property bool showsSecond: false
    property real pageWidth: Paper.popoverWidth
    property bool animated: false
    property Item first: null
    property Item second: null

    readonly property var offsets: Rules.tabOffsets(showsSecond, pageWidth)

    implicitWidth: pageWidth
    implicitHeight: layers.implicitHeight
    clip: true

    onFirstChanged: if (first) first.parent = firstSlot
    onSecondChanged: if (second) second.parent = secondSlot
    Component.onCompleted: {
        if (first)
            first.parent = firstSlot
        if (second)
            second.parent = secondSlot
    }

    NewestLayer {
        id: layers
        width: tabs.pageWidth
        current: tabs.showsSecond ? 1 : 0

        TabSlot {
            id: firstSlot
            property var layerKey: 0
            page: tabs.first
            inView: !tabs.showsSecond
            x: tabs.offsets.first
        }
        TabSlot {
            id: secondSlot
            property var layerKey: 1
            page: tabs.second
            inView: tabs.showsSecond
            x: tabs.offsets.second
        }
    }

    component TabSlot: Item {
        property Item page: null
        property bool inView: false
        width: tabs.pageWidth
        implicitHeight: page ? page.implicitHeight : 0
        height: implicitHeight
        opacity: inView ? 1 : 0
        // Out of view once faded, so that nothing in it counts as shown.
        visible: opacity > 0
        enabled: inView
        Accessible.ignored: !inView
        Behavior on x {
            enabled: tabs.animated
            PaperAnimation { spring: Paper.menuSpring }
        }
        Behavior on opacity {
            enabled: tabs.animated
            PaperAnimation { spring: Paper.menuSpring }
        }
        onPageChanged: if (page) page.width = Qt.binding(() => width)
    }
}
