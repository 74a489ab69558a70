import QtQuick
import Plivok.Ui

// The card of a request or a warned person: a reddish fill and a thin red edge when `warning`, a
// quiet fill otherwise. The edge keeps the card's size whether shown or not.
Rectangle {
    id: card
    property bool warning: false
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width + 20
    implicitHeight: holder.childrenRect.height + 20
    radius: 16
    color: warning ? Paper.warningFill : Qt.rgba(1, 1, 1, 0.06)

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: 10
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: Paper.warningEdge
        opacity: card.warning ? 1 : 0
    }
}
