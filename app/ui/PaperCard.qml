import QtQuick
import Plivok.Ui

// A first-run card: warm paper with ink, its content stacked from the top-leading corner.
Rectangle {
    id: card
    default property alias content: column.data
    property alias spacing: column.spacing

    width: Paper.cardWidth
    height: Paper.cardHeight
    radius: Paper.cardRadius
    color: Paper.paper
    Accessible.role: Accessible.Grouping

    Column {
        id: column
        x: 28
        y: 28
        width: card.width - 56
        height: card.height - 56
        spacing: 0
    }
}
