import QtQuick
import Plivok.Ui

// The row of the item arriving now: its kind, its name, the time left or the share done, a bar and a
// line of detail. Names and details come from outside and show as they are.
Item {
    id: row
    property string title
    property string kind: "file"
    property real fraction: 0
    property string detail
    property var secondsLeft: null
    property real side: 38

    readonly property string progress: Rules.progressText(fraction, secondsLeft)

    implicitWidth: 296
    implicitHeight: Math.max(side, lines.implicitHeight)

    Accessible.role: Accessible.StaticText
    Accessible.name: [title, progress, detail].filter(part => part !== "").join(", ")

    Glyph {
        id: glyph
        anchors.verticalCenter: parent.verticalCenter
        symbol: Rules.kindSymbol(row.kind)
        side: row.side
        Accessible.ignored: true
    }

    Column {
        id: lines
        anchors.left: glyph.right
        anchors.leftMargin: Rules.rowSpacing(row.side)
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: Rules.lineSpacing(row.side)
        Accessible.ignored: true

        Item {
            width: parent.width
            height: name.implicitHeight

            PlainLabel {
                id: name
                anchors.left: parent.left
                // Spaced 6, a spacer of at least 4, and 6 again from the progress text.
                anchors.right: left.left
                anchors.rightMargin: 6 + 4 + 6
                text: row.title
                font.pixelSize: 13
                font.weight: Font.DemiBold
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            RollingText {
                id: left
                anchors.right: parent.right
                anchors.baseline: name.baseline
                text: row.progress
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Paper.secondary
            }
        }
        ProgressBar {
            width: parent.width
            value: row.fraction
        }
        PlainLabel {
            width: parent.width
            text: row.detail
            font.pixelSize: 11
            color: Paper.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
