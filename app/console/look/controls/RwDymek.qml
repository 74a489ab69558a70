import QtQuick
import Plivok.Console.Look

// A popover: a card under the control it belongs to, its arrow on the control's bottom edge, over
// everything in the window; above the control where the window has no room below. A click or a wheel
// turn outside the card, or the keys going elsewhere (Tab), asks to close it (`zamknij`); the owner
// decides. When it closes while its content held the keys, they go back to `powrot`.
FocusScope {
    id: dymek
    property RwPaleta rw: Rw.jasne
    property Item kotwica
    property bool otwarte: false
    property real margines: 14
    /// The card's width in all; 0 fits it to its content.
    property real szer: 0
    /// The control that takes the keys back when the popover closes with them inside.
    property Item powrot: null
    default property alias tresc: body.data
    signal zamknij

    // Whether the content holds the keys; it is not cleared by the closing itself, which is when it counts.
    property bool trzyma: false
    onActiveFocusChanged: {
        if (activeFocus) {
            trzyma = true
        } else if (otwarte) {
            trzyma = false
            Qt.callLater(() => { if (dymek.otwarte && !dymek.activeFocus) dymek.zamknij() })
        }
    }
    onOtwarteChanged: {
        if (otwarte || !trzyma)
            return
        trzyma = false
        if (powrot)
            Qt.callLater(() => powrot.forceActiveFocus(Qt.OtherFocusReason))
    }

    readonly property Item warstwa: kotwica && kotwica.Window.window ? kotwica.Window.window.contentItem : null
    property bool powyzej: false

    parent: warstwa
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000
    visible: otwarte && warstwa !== null

    function place() {
        if (!visible || !kotwica)
            return
        const at = kotwica.mapToItem(dymek, 0, 0)
        const below = at.y + kotwica.height + 10
        powyzej = below + card.height > height - 8 && at.y - 10 - card.height >= 8
        card.y = powyzej ? at.y - 10 - card.height : below
        card.x = Math.max(8, Math.min(width - card.width - 8, at.x + kotwica.width / 2 - card.width / 2))
        arrow.x = Math.max(12, Math.min(card.width - 12, at.x + kotwica.width / 2 - card.x)) - arrow.width / 2
    }
    onVisibleChanged: place()
    onWidthChanged: place()
    onHeightChanged: place()

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: dymek.zamknij()
        onWheel: (wheel) => dymek.zamknij()
    }
    Item {
        id: card
        width: dymek.szer > 0 ? dymek.szer : body.childrenRect.width + 2 * dymek.margines
        height: body.childrenRect.height + 2 * dymek.margines
        onWidthChanged: dymek.place()
        onHeightChanged: dymek.place()

        RwCien {
            anchors.fill: parent
            blur: 14
            dy: 4
            strength: 0.18
            radius: 12
        }
        Rectangle {
            id: arrow
            width: 14
            height: 14
            rotation: 45
            y: dymek.powyzej ? card.height - height / 2 - 1 : -height / 2 + 1
            color: dymek.rw.papier
            border.width: 0.5
            border.color: dymek.rw.kreska
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: dymek.rw.papier
            border.width: 0.5
            border.color: dymek.rw.kreska
        }
        // The arrow's inner half over the card's edge, so that the two read as one shape.
        Rectangle {
            x: arrow.x - 1
            y: dymek.powyzej ? card.height - 9 : 1
            width: arrow.width + 2
            height: 8
            color: dymek.rw.papier
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }
        Item {
            id: body
            x: dymek.margines
            y: dymek.margines
            width: card.width - 2 * dymek.margines
        }
    }
}
