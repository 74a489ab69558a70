import QtQuick
import Plivok.Console.Look

// A list row: its cells side by side, in figures of one width; a header row in small third ink; a selected
// row on recessed paper.
Item {
    id: line
    property RwPaleta rw: Rw.jasne
    property bool glowka: false
    property bool wybrany: false
    default property alias tresc: cells.data
    /// The cells' text style, for RwText cells that take it. Pixel sizes are whole, so the header's
    /// eleven and a half rounds up to twelve, as the other half sizes of the console do.
    readonly property int fontSize: glowka ? 12 : 13
    readonly property int fontWeight: glowka ? Font.Medium : Font.Normal
    readonly property color ink: glowka ? rw.tusz3 : rw.tusz
    /// A row's figures line up from one row to the next: its RwText cells take the figures face without
    /// asking, and a cell that holds its texts deeper gives them this family.
    readonly property string fontFamily: Rw.krojCyfr

    implicitWidth: cells.implicitWidth + (wybrany ? 16 : 0)
    implicitHeight: Math.max(glowka ? 28 : 34, cells.implicitHeight)

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: line.wybrany ? line.rw.papier2 : "transparent"
    }
    Row {
        id: cells
        x: line.wybrany ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        // Cells of unequal height share one centre line, a taller sparkline beside a line of text.
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                line.centre(children[i])
        }
    }
    function centre(cell) {
        cell.y = Qt.binding(function () { return (cells.height - cell.height) / 2 })
        if (cell.cyfry !== undefined)
            cell.cyfry = true
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        visible: !line.wybrany
        color: line.glowka ? line.rw.kreska : line.rw.kreska2
    }
}
