import QtQuick
import Plivok.Ui
import Plivok.Menu

// A pull-down of entries over the popover: notes, commands, switches with a check mark, separators,
// section headers and submenus, which open in its place under a row that leads back. Arrows move,
// Return runs, Right opens a submenu and Left leaves it, Escape steps back or closes; a click outside
// closes it too.
FocusScope {
    id: panel
    /// [{kind: "note" | "command" | "toggle" | "separator" | "header" | "submenu", text, checked,
    /// shortcut, enabled, entries}]; a submenu's `entries` are of the same form.
    property var entries: []
    /// The lists left for the submenus opened, innermost last.
    property var trail: []
    property bool shown: false
    /// What assistive tools call the menu.
    property string title
    property int current: -1
    /// The widest the pull-down may grow, beyond which its lines wrap.
    property real room: Paper.popoverWidth - 16
    signal triggered(int index)
    signal dismissed

    function naturalWidth() {
        let widest = 0
        for (let i = 0; i < list.children.length; ++i) {
            const line = list.children[i]
            if (line.natural !== undefined)
                widest = Math.max(widest, line.natural)
        }
        return widest + 12
    }
    implicitWidth: MenuLayout.panelWidth(naturalWidth(), room)
    implicitHeight: list.implicitHeight + 12
    visible: opacity > 0
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.97
    transformOrigin: Item.TopRight
    Behavior on opacity { PaperAnimation { spring: Paper.pop } }
    Behavior on scale { PaperAnimation { spring: Paper.pop } }

    Accessible.role: Accessible.PopupMenu
    Accessible.name: title

    function usable(i) {
        const entry = entries[i]
        return entry && ["command", "toggle", "submenu", "back"].includes(entry.kind) && entry.enabled !== false
    }
    function step(by) {
        // With nothing chosen yet, Down starts at the first entry and Up at the last.
        let i = current >= 0 ? current : (by > 0 ? -1 : entries.length)
        for (let n = 0; n < entries.length; ++n) {
            i = (i + by + entries.length) % entries.length
            if (usable(i)) {
                current = i
                return
            }
        }
    }
    function run(i) {
        if (!usable(i))
            return
        if (entries[i].kind === "submenu")
            enter(i)
        else if (entries[i].kind === "back")
            leave()
        else
            panel.triggered(i)
    }
    function enter(i) {
        const entry = entries[i]
        if (!entry || entry.kind !== "submenu")
            return
        trail = trail.concat([entries])
        entries = [{ kind: "back", text: entry.text }].concat(entry.entries)
        current = 0
    }
    /// Back to the list the open submenu came from; false when none is open.
    function leave() {
        if (trail.length === 0)
            return false
        const from = trail[trail.length - 1]
        trail = trail.slice(0, trail.length - 1)
        const back = entries.length > 0 ? entries[0].text : ""
        entries = from
        current = from.findIndex(entry => entry.kind === "submenu" && entry.text === back)
        return true
    }
    onShownChanged: {
        current = -1
        trail = []
        if (shown)
            forceActiveFocus()
    }

    Keys.onUpPressed: step(-1)
    Keys.onDownPressed: step(1)
    Keys.onTabPressed: step(1)
    Keys.onBacktabPressed: step(-1)
    Keys.onReturnPressed: run(current)
    Keys.onEnterPressed: run(current)
    Keys.onSpacePressed: run(current)
    Keys.onRightPressed: enter(current)
    Keys.onLeftPressed: leave()
    Keys.onEscapePressed: if (!leave()) panel.dismissed()

    SoftShadow {
        anchors.fill: parent
        anchors.margins: -10
        anchors.topMargin: -10 + 4
        anchors.bottomMargin: -10 - 4
        blur: 10
        cornerRadius: 10
        color: Qt.rgba(0, 0, 0, 0.45)
    }
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(0.19, 0.19, 0.2, 1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }

    Column {
        id: list
        x: 6
        y: 6
        width: panel.width - 12

        Repeater {
            model: panel.entries

            Item {
                id: line
                required property var modelData
                required property int index
                readonly property bool separator: modelData.kind === "separator"
                readonly property bool header: modelData.kind === "header"
                readonly property bool back: modelData.kind === "back"
                readonly property bool active: panel.usable(index)
                readonly property bool lit: active && (panel.current === index || hover.containsMouse)
                // What the line needs to read on one line: its words and what stands beside them.
                readonly property real natural: separator ? 0 : words.x + words.implicitWidth + wordsEnd
                readonly property real wordsEnd: keys.visible ? keys.implicitWidth + 14
                                                 : modelData.kind === "submenu" ? 26 : 8
                width: list.width
                height: separator ? 9 : words.implicitHeight + (header ? 8 : 10)
                Accessible.role: separator ? Accessible.Separator
                                 : header ? Accessible.StaticText
                                 : (modelData.kind === "toggle" ? Accessible.CheckBox : Accessible.MenuItem)
                Accessible.name: modelData.text || ""
                Accessible.checkable: modelData.kind === "toggle"
                Accessible.checked: modelData.checked === true
                Accessible.onPressAction: panel.run(index)

                Rectangle {
                    visible: line.separator
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    width: parent.width - 16
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.1)
                }
                Rectangle {
                    anchors.fill: parent
                    visible: line.lit
                    radius: 6
                    color: Qt.rgba(1, 1, 1, 0.1)
                }
                Symbol {
                    visible: line.back
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.left"
                    size: 11
                    weight: Font.DemiBold
                    color: "white"
                }
                Symbol {
                    visible: line.modelData.kind === "submenu"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.left"
                    size: 11
                    weight: Font.DemiBold
                    color: Paper.secondary
                    rotation: 180
                }
                Symbol {
                    visible: line.modelData.kind === "toggle" && line.modelData.checked === true
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark"
                    size: 11
                    weight: Font.DemiBold
                    color: "white"
                }
                PlainLabel {
                    id: words
                    visible: !line.separator
                    x: line.header ? 10 : 26
                    width: parent.width - x - line.wordsEnd
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.modelData.text || ""
                    font.pixelSize: line.header ? 11 : 13
                    font.weight: line.header || line.back ? Font.DemiBold : Font.Normal
                    color: line.modelData.kind === "note" || line.header ? Paper.secondary : "white"
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    id: keys
                    visible: !line.separator && (line.modelData.shortcut || "") !== ""
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.modelData.shortcut || ""
                    font.pixelSize: 12
                    color: Paper.secondary
                }
                MouseArea {
                    id: hover
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: line.active
                    onClicked: panel.run(line.index)
                }
            }
        }
    }
}
