import QtQuick
import Plivok.Ui
import Plivok.Menu
import Plivok.People

// The whole content of the menu popover: the main screen (header, error, the row of what arrives now,
// what arrived) and one deeper screen under a back row, with the "Więcej" menu and context menus
// drawn over them. Keys: Ctrl+1 and Ctrl+2 the tabs (also back from a deeper screen), Escape back or
// closed, Ctrl+Q quits, Tab moves between controls.
FocusScope {
    id: view
    property MenuModel menu: null
    /// The send screen's model; without one there is no send screen and no send button.
    property SendPanel send: null
    /// The people screen's model; without one there is no people screen.
    property PeopleScreen people: null
    property MenuWindow window: null
    /// Without a compositor the corners are painted, so the popover is square.
    property bool rounded: true
    signal closeRequested

    readonly property real contentHeight: pager.implicitHeight
    width: Paper.popoverWidth
    implicitWidth: Paper.popoverWidth
    // The pull-down may reach below the content; the popover grows while it is open.
    implicitHeight: Math.max(pager.implicitHeight, overlay.shown ? overlay.y + overlay.implicitHeight + 8 : 0)
    focus: true

    function openMore() {
        // Its right edge under the button's, whatever width its entries give it.
        const under = more.mapToItem(view, more.width, more.height + 4)
        overlay.present(view.menu.moreEntries, under.x, under.y, entry => view.runMore(entry), true, tx("Więcej"))
    }
    function runMore(entry) {
        if (entry.phone)
            view.menu.request.ask(entry.phone, entry.want)
        else
            view.menu.run(entry.command)
    }
    function showContext(target, x, y, entries, act) {
        const at = target.mapToItem(view, x, y)
        overlay.present(entries, at.x, at.y, act, false, target.name || "")
    }
    function tileMenu(tile) {
        const list = []
        if (tile.file !== "") {
            list.push({ kind: "command", text: tx("Otwórz"), act: () => view.menu.openItem(tile.arrivalId) })
            list.push({ kind: "command", text: tx("Pokaż w Finderze"), act: () => view.menu.revealItem(tile.arrivalId) })
        }
        list.push({ kind: "command", text: tx("Kopiuj"), act: () => tile.copy() })
        list.push({ kind: "separator" })
        list.push({ kind: "command", text: tx("Usuń z listy"), act: () => view.menu.removeItem(tile.arrivalId) })
        return list
    }
    function sessionMenu(row, x, y, id) {
        view.showContext(row, x, y, view.menu.sessionMenu(id), entry => view.menu.runSessionEntry(id, entry.action))
    }

    Shortcut {
        sequence: "Ctrl+1"
        onActivated: view.menu.chooseTab(0)
    }
    Shortcut {
        sequence: "Ctrl+2"
        onActivated: view.menu.chooseTab(1)
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: view.menu.quit()
    }
    Keys.onEscapePressed: {
        if (overlay.shown)
            overlay.dismiss()
        else if (view.menu.deeper)
            view.menu.goBack()
        else
            view.closeRequested()
    }

    Rectangle {
        anchors.fill: parent
        radius: view.rounded ? 12 : 0
        color: Paper.popover
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }

    ScreenPager {
        id: pager
        deeper: view.menu !== null && view.menu.deeper
        pageWidth: Paper.popoverWidth
        window: view.window
        first: mainPage
        second: deeperPage
        enabled: !overlay.shown
    }

    Column {
        id: mainPage
        padding: 14
        spacing: 0

        Row {
            id: header
            width: 292
            height: 28
            spacing: 2
            // A tip hangs below the header, over the tag and the tiles that come after it.
            z: sendTip.visible || moreTip.visible ? 2 : 0

            TabSwitch {
                id: tabs
                anchors.verticalCenter: parent.verticalCenter
                segments: [{ title: tx("Wysłane"), badge: 0 },
                           { title: tx("Sesje"), badge: view.menu ? view.menu.workingSessions : 0 }]
                selected: view.menu ? view.menu.tab : 0
                animated: view.window !== null && view.window.settled
                onChosen: index => view.menu.chooseTab(index)
            }
            Item {
                width: header.width - tabs.width - more.width - (sendButton.visible ? sendButton.width + header.spacing : 0)
                       - 2 * header.spacing
                height: 1
            }
            KeyButton {
                id: sendButton
                visible: view.send !== null
                enabled: view.send !== null && view.send.canSend
                opacity: enabled ? 1 : 0.4
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                name: sendTip.text
                ringRadius: 6
                onPressed: view.send.chooseFiles()
                HeaderIcon {
                    anchors.fill: parent
                    symbol: "paperplane"
                }
                MouseArea {
                    id: sendHover
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: view.send.chooseFiles()
                }
                HoverTip {
                    id: sendTip
                    x: sendButton.width - width
                    y: sendButton.height + 4
                    hovering: sendHover.containsMouse && !overlay.shown
                    text: view.send && view.send.canSend ? tx("Wyślij pliki") : tx("Otwórz Plivok na iPhonie przy tym Macu")
                }
            }
            KeyButton {
                id: more
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                name: tx("Więcej")
                ringRadius: 6
                onPressed: view.openMore()

                HeaderIcon {
                    anchors.fill: parent
                    symbol: "ellipsis"
                }
                MouseArea {
                    id: moreHover
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: view.openMore()
                }
                HoverTip {
                    id: moreTip
                    x: more.width - width
                    y: more.height + 4
                    hovering: moreHover.containsMouse && !overlay.shown
                    text: tx("Więcej")
                }
            }
        }
        Item { width: 1; height: 12 }

        Column {
            visible: view.menu !== null && view.menu.failure !== ""
            width: 292
            ErrorBanner {
                width: 292
                message: view.menu ? view.menu.failure : ""
                onRetry: view.menu.retry()
            }
            Item { width: 1; height: 10 }
        }

        // The open request to a phone; a new request is a new tag, let down afresh.
        Item {
            id: tagBlock
            readonly property var request: view.menu ? view.menu.request : null
            readonly property bool shown: request !== null && request.shown
            // Changes only with the request, not with its phase, so a tag stays itself while it moves.
            readonly property string tagId: shown ? request.id : ""
            readonly property var reflow: TagLayout.reflow(Paper.reduceMotion)
            width: 292
            height: shown ? TagLayout.cardHeight + TagLayout.gapAfter : 0
            z: 1
            Behavior on height {
                enabled: view.window !== null && view.window.settled
                NumberAnimation { duration: tagBlock.reflow.duration; easing: tagBlock.reflow.curve }
            }
            Repeater {
                model: tagBlock.tagId !== "" ? [tagBlock.tagId] : []
                RequestTag {
                    width: 292
                    request: tagBlock.request
                }
            }
        }

        Column {
            id: incomingBlock
            readonly property var now: view.menu ? view.menu.incoming : null
            // What the row shows: the last item, also while it fades out after the item has arrived.
            property var last: null
            onNowChanged: if (now) last = now
            Component.onCompleted: last = now
            readonly property bool animates: view.window !== null && view.window.settled
            visible: opacity > 0
            opacity: now ? 1 : 0
            Behavior on opacity { enabled: incomingBlock.animates; PaperAnimation { spring: Paper.menuSpring } }
            width: 292
            // The rows below move down and back on the same spring as the window.
            height: now ? implicitHeight : 0
            clip: true
            Behavior on height { enabled: incomingBlock.animates; PaperAnimation { spring: Paper.menuSpring } }
            Rectangle {
                width: 292
                height: row.implicitHeight + 18
                radius: 16
                color: Qt.rgba(1, 1, 1, 0.06)
                IncomingRow {
                    id: row
                    x: 9
                    y: 9
                    width: parent.width - 18
                    side: 38
                    title: incomingBlock.last ? incomingBlock.last.title : ""
                    kind: incomingBlock.last ? incomingBlock.last.kind : "file"
                    fraction: incomingBlock.last ? incomingBlock.last.fraction : 0
                    detail: incomingBlock.last ? incomingBlock.last.detail : ""
                    secondsLeft: incomingBlock.last ? incomingBlock.last.secondsLeft : null
                }
            }
            Item { width: 1; height: 12 }
        }

        TabPager {
            pageWidth: 292
            showsSecond: view.menu !== null && view.menu.tab === 1
            animated: view.window !== null && view.window.settled
            first: sentPage
            second: sessionsPage
        }
    }

    Item {
        id: sentPage
        implicitHeight: sentLoader.item ? sentLoader.item.implicitHeight : 0
        Loader {
            id: sentLoader
            width: 292
            sourceComponent: !view.menu ? null
                             : view.menu.sent.count > 0 ? gridPage
                             : !view.menu.hasReceived ? firstPairing : emptyPage
        }
    }
    Component {
        id: gridPage
        // The grid keeps its own width, one spacing wider than the page, so it fits three columns.
        FocusScope {
            implicitHeight: grid.implicitHeight
            SentGrid {
                id: grid
                menu: view.menu
                focus: true
                onContextMenu: (tile, x, y) => view.showContext(tile, x, y, view.tileMenu(tile), entry => entry.act())
            }
        }
    }
    Component {
        id: firstPairing
        PairingView {
            menu: view.menu
            link: view.menu.pairingLink
            newDevice: false
            onContextMenu: (target, x, y) => view.showContext(target, x, y,
                [{ kind: "command", text: tx("Nowy kod"), act: () => view.menu.newCode() }], entry => entry.act())
        }
    }
    Item {
        id: sessionsPage
        implicitHeight: sessionsLoader.item ? sessionsLoader.item.implicitHeight : 0
        Loader {
            id: sessionsLoader
            width: 292
            sourceComponent: !view.menu ? null : view.menu.sessions.count > 0 ? sessionList : noSessions
        }
    }
    Component {
        id: sessionList
        SessionList {
            menu: view.menu
            onContextMenu: (row, x, y, id) => view.sessionMenu(row, x, y, id)
        }
    }
    Component {
        id: noSessions
        EmptyState {
            symbol: "terminal"
            text: view.menu ? view.menu.sessionsHint : ""
        }
    }
    Component {
        id: emptyPage
        EmptyState {
            symbol: "arrow.down.circle"
            text: tx("Rzuć coś z iPhone'a.")
        }
    }

    Column {
        id: deeperPage
        padding: 14

        KeyButton {
            id: back
            width: backLabel.implicitWidth + 6
            height: 28
            name: tx("Wstecz")
            ringRadius: 6
            onPressed: view.menu.goBack()

            Row {
                id: backLabel
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.left"
                    size: 12
                    weight: Font.DemiBold
                    color: Paper.secondary
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.menu && view.menu.shownScreen === "send" && view.send ? view.send.title
                          : view.menu ? view.menu.title : ""
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
            MouseArea {
                id: backHover
                anchors.fill: parent
                hoverEnabled: true
                onClicked: view.menu.goBack()
            }
            HoverTip {
                y: back.height + 4
                hovering: backHover.containsMouse
                text: tx("Wstecz")
            }
        }
        Item { width: 1; height: 12 }
        Column {
            visible: view.menu !== null && view.menu.failure !== ""
            width: 292
            ErrorBanner {
                width: 292
                message: view.menu ? view.menu.failure : ""
                onRetry: view.menu.retry()
            }
            Item { width: 1; height: 10 }
        }
        DevicesView {
            visible: view.menu !== null && view.menu.shownScreen === "devices"
            width: 292
            menu: view.menu
            animated: view.window !== null && view.window.settled
            onContextMenu: (target, x, y, id) => view.showContext(target, x, y,
                [{ kind: "command", text: tx("Odłącz"), act: () => view.menu.removeDevice(id) }], entry => entry.act())
            onAgentMenu: (row, x, y) => view.showContext(row, x, y,
                [{ kind: "command", text: tx("Odłącz"), act: () => row.disconnectClick() }], entry => entry.act())
        }
        PeopleView {
            visible: view.people !== null && view.menu !== null && view.menu.shownScreen === "people"
            people: view.people
            active: visible && view.menu.screen === "people"
            onContextMenu: (target, x, y, entries) => view.showContext(target, x, y, entries, entry => entry.act())
        }
        SendView {
            visible: view.send !== null && view.menu !== null && view.menu.shownScreen === "send"
            send: view.send
            onShipmentMenu: (target, x, y, id) => view.showContext(target, x, y,
                [{ kind: "command", text: tx("Usuń z listy"), act: () => view.send.remove(id) }], entry => entry.act())
        }
    }

    // Something the send intake can read is dragged over the menu: a white frame says it may land.
    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        visible: drops.targeted
        radius: 12
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(1, 1, 1, 0.5)
    }
    PlivArea {
        id: drops
        anchors.fill: parent
        destination: view.send ? view.send.drop : null
    }

    // A click anywhere outside the open pull-down closes it.
    MouseArea {
        anchors.fill: parent
        visible: overlay.shown
        acceptedButtons: Qt.AllButtons
        onPressed: overlay.dismiss()
    }
    MenuPanel {
        id: overlay
        property var act: null
        property bool fromMore: false
        property real edge: 0
        width: implicitWidth
        // A submenu may be wider or narrower than the list it opened from; the edge it hangs by stays.
        x: Math.max(8, fromMore ? edge - width : Math.min(edge, view.width - width - 8))
        z: 10
        /// `x` is where a context menu starts, or where the "Więcej" pull-down ends.
        function present(list, x, y, handler, more, name) {
            entries = list
            title = name
            act = handler
            fromMore = more
            edge = x
            this.y = y
            shown = true
        }
        function dismiss() {
            shown = false
            if (fromMore)
                more.forceActiveFocus()
        }
        onTriggered: index => {
            const entry = entries[index]
            const handler = act
            dismiss()
            handler(entry)
        }
        onDismissed: dismiss()
    }
}
