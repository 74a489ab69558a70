import QtQuick
import Plivok.Ui

// The main page and a deeper page side by side; `deeper` slides the second in from the right (or
// swaps them by opacity when motion is reduced). The popover's window follows the height of the page
// in view frame by frame; until the window has settled every change lands at once.
Item {
    id: pager
    property bool deeper: false
    property real pageWidth: Paper.popoverWidth
    property MenuWindow window: null
    property Item first: null
    property Item second: null

    readonly property bool animates: window !== null && window.settled
    readonly property var offsets: Rules.pagerOffsets(deeper, pageWidth, Paper.reduceMotion)
    readonly property real target: Rules.targetHeight(deeper, first ? first.implicitHeight : 0,
                                                      second ? second.implicitHeight : 0)
    // The height in flight; the window is told every value it passes through.
    property real shownHeight: target

    width: pageWidth
    implicitWidth: pageWidth
    implicitHeight: shownHeight > 0 ? shownHeight : (first ? first.implicitHeight : 0)
    clip: true

    Behavior on shownHeight {
        enabled: pager.animates
        PaperAnimation { spring: Paper.menuSpring }
    }
    onShownHeightChanged: {
        if (shownHeight > 0 && window !== null)
            window.resize(shownHeight)
    }

    function adopt(page, slot) {
        if (page)
            page.parent = slot
    }
    onFirstChanged: adopt(first, firstSlot)
    onSecondChanged: adopt(second, secondSlot)
    Component.onCompleted: {
        adopt(first, firstSlot)
        adopt(second, secondSlot)
    }

    Item {
        id: row
        width: pager.pageWidth * 2
        height: Math.max(firstSlot.height, secondSlot.height)
        x: pager.offsets.row
        Behavior on x {
            enabled: pager.animates
            PaperAnimation { spring: Paper.menuSpring }
        }

        PageSlot {
            id: firstSlot
            x: 0
            page: pager.first
            inView: !pager.deeper
        }
        PageSlot {
            id: secondSlot
            x: pager.pageWidth + pager.offsets.second
            page: pager.second
            inView: pager.deeper
        }
    }

    component PageSlot: Item {
        property Item page: null
        property bool inView: false
        width: pager.pageWidth
        height: page ? page.implicitHeight : 0
        opacity: inView ? 1 : 0
        enabled: inView
        Accessible.ignored: !inView
        Behavior on opacity {
            enabled: pager.animates
            PaperAnimation { spring: Paper.menuSpring }
        }
        onPageChanged: if (page) { page.width = Qt.binding(() => width); page.height = Qt.binding(() => page.implicitHeight) }
    }
}
