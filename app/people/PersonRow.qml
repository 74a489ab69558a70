import QtQuick
import Plivok.Ui

// One listed person who is not asking, in one of three layouts: with a warning as a request card, with
// a changed key as the changed-number card (and the number under it on demand), else the plain line
// whose "Usuń" takes a second click within five seconds and whose circle opens the number. The row's
// own flags belong to the row, not to a layout, so they survive a change of layout.
Item {
    id: row
    property var person: ({})
    readonly property string layout: person.layout || "plain"
    readonly property bool busy: person.busy === true
    readonly property bool armed: choice.armed
    property bool numberOpen: false
    readonly property bool hovering: plainHover.hovered
    signal addAnyway
    signal remove
    signal confirmNumber
    /// The row's menu, with the one entry "Usuń", which counts as the same control as the button.
    signal contextMenu(real x, real y)

    function removeClick() {
        if (!row.busy)
            choice.click()
    }
    function toggleNumber() {
        row.numberOpen = !row.numberOpen
    }

    width: 292
    implicitHeight: layout === "warned" ? warnedCard.implicitHeight
                    : layout === "changed" ? changedStack.implicitHeight
                    : plain.implicitHeight

    TwoClick {
        id: choice
        // The wait runs only while the plain line shows.
        shown: row.visible && row.layout === "plain"
        onConfirmed: row.remove()
    }

    RequestRow {
        id: warnedCard
        visible: row.layout === "warned"
        width: row.width
        letter: row.person.letter || ""
        title: row.person.title || ""
        mark: row.person.mark || ""
        subtitle: row.person.subtitle || ""
        warned: true
        headline: row.person.headline || ""
        sentence: row.person.sentence || ""
        addTitle: row.person.addTitle || ""
        safeTitle: row.person.safeTitle || ""
        hint: row.person.hint || ""
        busy: row.busy
        onAccept: row.addAnyway()
        onReject: row.remove()
    }

    Column {
        id: changedStack
        visible: row.layout === "changed"
        width: row.width
        spacing: 6
        NumberChangedRow {
            width: parent.width
            letter: row.person.letter || ""
            title: row.person.title || ""
            mark: row.person.mark || ""
            sentence: row.person.sentence || ""
            hint: row.person.hint || ""
            onShow: row.toggleNumber()
            onRemove: row.remove()
        }
        Rectangle {
            visible: row.numberOpen && row.person.canOpenNumber === true
            width: parent.width
            height: changedNumber.implicitHeight + 20
            radius: 16
            color: Qt.rgba(1, 1, 1, 0.06)
            NumberPanel {
                id: changedNumber
                x: 10
                y: 10
                width: parent.width - 20
                firstLine: row.person.numberTop || ""
                secondLine: row.person.numberBottom || ""
                note: row.person.numberNote || ""
                checked: row.person.checked || ""
                onConfirm: row.confirmNumber()
            }
        }
    }

    Item {
        id: plain
        objectName: "plainRow"
        visible: row.layout === "plain"
        width: row.width
        implicitHeight: plainColumn.implicitHeight + 10
        Accessible.role: Accessible.ListItem
        Accessible.name: row.person.title || ""
        Accessible.onPressAction: row.removeClick()

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: row.armed ? Paper.warningFill : row.hovering ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
            Behavior on color { ColorAnimation { duration: Paper.armed.duration } }
        }
        // Hovering the circle or the button is hovering the row: a handler sees the pointer under them.
        HoverHandler {
            id: plainHover
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: mouse => row.contextMenu(mouse.x, mouse.y)
        }
        Column {
            id: plainColumn
            x: 6
            y: 5
            width: parent.width - 12
            spacing: 8
            Item {
                width: parent.width
                height: line.implicitHeight
                PersonLine {
                    id: line
                    anchors.left: parent.left
                    anchors.right: cancel.visible ? cancel.left : removeButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    letter: row.person.letter || ""
                    title: row.person.title || ""
                    mark: row.person.mark || ""
                    subtitle: row.person.subtitle || ""
                    extra: row.armed ? (row.person.armedStatus || "") : (row.person.status || "")
                    tappable: row.person.canOpenNumber === true
                    onCircleTapped: row.toggleNumber()
                }
                CancelCircle {
                    id: cancel
                    visible: row.armed
                    anchors.right: removeButton.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: choice.cancel()
                }
                // Invisible but in place, so hovering changes no layout; the pill keeps its own dimming.
                Item {
                    id: removeButton
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: removePill.implicitWidth
                    height: removePill.implicitHeight
                    opacity: row.hovering || row.armed || row.busy ? 1 : 0
                    PillButton {
                        id: removePill
                        objectName: "removeButton"
                        anchors.fill: parent
                        text: tx("Usuń")
                        armed: row.armed
                        enabled: !row.busy
                        Accessible.ignored: true
                        onClicked: row.removeClick()
                    }
                }
            }
            NumberPanel {
                visible: row.numberOpen && row.person.canOpenNumber === true
                x: 38
                width: parent.width - 38
                firstLine: row.person.numberTop || ""
                secondLine: row.person.numberBottom || ""
                note: row.person.numberNote || ""
                checked: row.person.checked || ""
                onConfirm: row.confirmNumber()
            }
        }
    }
}
