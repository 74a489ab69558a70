import QtQuick
import Plivok.Console.Look

// An entry of an `RwMenu`: its text on one line, or on as many as it needs (`zawijaj`). It is lit under
// the pointer or while it has the keys, and a screen reader hears it as the menu's focused, selected item
// that can be pressed.
Rectangle {
    id: entry
    property RwPaleta rw: Rw.jasne
    property string tekst
    /// Lit although neither the pointer nor the keys are on it (its submenu is open).
    property bool lit: false
    /// Drawn in the strong weight: the choice the menu holds now.
    property bool mocna: false
    property bool zawijaj: false
    /// Room kept after the text, for a mark at the entry's end.
    property real koniec: 10
    signal entered
    signal chosen

    /// The menu that holds the entry.
    readonly property Item panel: parent && parent.parent ? parent.parent : null

    width: parent ? parent.width : implicitWidth
    // As wide as the text in the strong weight, so that choosing an entry never widens the menu.
    implicitWidth: Math.ceil(strong.advanceWidth) + 10 + koniec
    height: zawijaj ? label.height + 12 : 30
    radius: 6
    color: hover.containsMouse || lit || activeFocus ? rw.papier2 : "transparent"

    onActiveFocusChanged: if (activeFocus && panel && panel.all) panel.current = panel.all().indexOf(entry)

    Accessible.role: Accessible.MenuItem
    Accessible.name: tekst
    Accessible.focusable: true
    Accessible.selected: activeFocus
    Accessible.onPressAction: entry.chosen()
    // Nor is an entry of a closed menu.
    Accessible.ignored: !visible

    TextMetrics {
        id: strong
        font.family: label.font.family
        font.pixelSize: label.font.pixelSize
        font.weight: Font.DemiBold
        text: entry.tekst
    }
    RwText {
        id: label
        rw: entry.rw
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: entry.width - 10 - entry.koniec
        text: entry.tekst
        font.pixelSize: 13
        font.weight: entry.mocna ? Font.DemiBold : Font.Normal
        wrapMode: entry.zawijaj ? Text.Wrap : Text.NoWrap
        elide: entry.zawijaj ? Text.ElideNone : Text.ElideRight
        // The entry carries the name.
        Accessible.ignored: true
    }
    // The keys' place needs more than the lit paper, which hardly differs from the panel's: the kit's ring,
    // inside the entry so that it keeps clear of its neighbours and the panel's edge.
    RwObwodka {
        rw: entry.rw
        anchors.margins: 1
        zaokraglenie: entry.radius - 1
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: if (containsMouse) entry.entered()
        onClicked: entry.chosen()
    }
}
