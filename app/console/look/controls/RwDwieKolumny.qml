import QtQuick

// Two columns side by side, aligned at their tops, 32 apart: the left exactly `szer` wide, the right
// taking the rest of the width. What goes in a column is laid at its top left and may take its width
// (`width: parent.width`).
Item {
    id: columns
    property real szer: 280
    property alias lewa: left.data
    property alias prawa: right.data

    implicitWidth: szer + 32 + right.childrenRect.width
    implicitHeight: Math.max(left.childrenRect.height, right.childrenRect.height)

    Item {
        id: left
        width: columns.szer
        height: childrenRect.height
        clip: childrenRect.width > width
    }
    Item {
        id: right
        x: columns.szer + 32
        width: Math.max(0, columns.width - x)
        height: childrenRect.height
    }
}
