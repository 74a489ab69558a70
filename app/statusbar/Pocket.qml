import QtQuick
import Plivok.Ui
import Plivok.Menu

// The small landing field under the icon while something sendable is dragged near it: a framed well
// that brightens while the drag is over it.
Item {
    id: pocket
    property bool lit: false
    property DropDestination destination: null
    /// Without a compositor the corners are painted, so the field is square.
    property bool rounded: true

    width: 320
    height: 104

    Rectangle {
        anchors.fill: parent
        radius: pocket.rounded ? 12 : 0
        color: Paper.popover
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 5
        radius: 11
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, pocket.lit ? 0.5 : 0.22)
    }
    PlivArea {
        anchors.fill: parent
        destination: pocket.destination
    }
}
