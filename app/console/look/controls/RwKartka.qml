import QtQuick
import Plivok.Console.Look

// A large card for a panel: paper, a hairline and a raised or a flat shadow.
Item {
    id: card
    property RwPaleta rw: Rw.jasne
    property bool plaska: false
    default property alias tresc: content.data

    width: 370
    height: 556

    RwCien {
        anchors.fill: parent
        blur: card.plaska ? 1 : 30
        dy: card.plaska ? 1 : 28
        strength: card.plaska ? 0.05 : 0.24
        radius: 30
    }
    RwCien {
        anchors.fill: parent
        blur: 9
        dy: 8
        strength: card.plaska ? 0 : 0.1
        radius: 30
    }
    Rectangle {
        anchors.fill: parent
        radius: 30
        color: card.rw.papier
        border.width: 0.5
        border.color: card.rw.kreska
    }
    // What overflows the card is cut off, but not the focus ring round a control at the content's edge.
    Item {
        x: 28 - 4
        y: 28 - 4
        width: card.width - 56 + 8
        height: card.height - 56 + 8
        clip: true
        Column {
            id: content
            x: 4
            y: 4
            width: card.width - 56
            height: card.height - 56
        }
    }
}
