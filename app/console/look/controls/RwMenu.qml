import QtQuick
import Plivok.Console.Look

// A pull-down panel over the page. Its entries (`RwMenuPozycja`) take the keys one at a time, so that a
// screen reader follows the arrows; Space and Return choose the entry that has them. Escape asks the owner
// to close the panel and take the keys back (`leave`); the keys going anywhere but into the panel or its
// open submenu ask it to close the panel and leave them there (`porzuc`), so no panel stays open behind
// Tab.
FocusScope {
    id: panel
    property RwPaleta rw: Rw.jasne
    default property alias entries: column.data
    /// The entry that the arrows have reached, counted among the entries alone.
    property int current: 0
    /// A panel opened from this one, which may hold the keys while this one stays open.
    property Item podmenu: null
    signal leave
    signal porzuc

    function all() {
        const found = []
        for (let i = 0; i < column.children.length; ++i)
            if (column.children[i].tekst !== undefined)
                found.push(column.children[i])
        return found
    }
    function entry(at) {
        const found = all()
        return at >= 0 && at < found.length ? found[at] : null
    }
    function count() {
        return all().length
    }
    /// Gives the keys to the entry at `at` (to the panel when it has none).
    function otworz(at) {
        const target = entry(at)
        current = target ? at : 0
        if (target)
            target.forceActiveFocus(Qt.OtherFocusReason)
        else
            forceActiveFocus(Qt.OtherFocusReason)
    }
    function wybierzBiezaca() {
        const target = entry(current)
        if (target && target.enabled)
            target.chosen()
    }
    // Asked once the keys have settled, since they pass through nothing on their way into a submenu.
    function sprawdzFokus() {
        if (visible && !activeFocus && !(podmenu && podmenu.visible && podmenu.activeFocus))
            porzuc()
    }
    onActiveFocusChanged: if (!activeFocus && visible) Qt.callLater(sprawdzFokus)

    Keys.onUpPressed: otworz(Math.max(0, current - 1))
    Keys.onDownPressed: otworz(Math.min(count() - 1, current + 1))
    // The key that opened the panel, held down, chooses nothing in it.
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) wybierzBiezaca() }
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) wybierzBiezaca() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) wybierzBiezaca() }
    Keys.onEscapePressed: leave()
    Accessible.role: Accessible.PopupMenu
    // A closed menu is not read out.
    Accessible.ignored: !visible

    // As wide as its widest entry needs, unless the owner sets a width.
    implicitWidth: {
        let widest = 0
        for (const each of all())
            widest = Math.max(widest, each.implicitWidth)
        return widest + 12
    }
    implicitHeight: column.height + 12
    height: implicitHeight

    RwCien {
        anchors.fill: parent
        blur: 12
        dy: 6
        strength: 0.14
        radius: 10
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: panel.rw.papier
        border.width: 0.5
        border.color: panel.rw.kreska
    }
    Column {
        id: column
        x: 6
        y: 6
        width: panel.width - 12
    }
}
