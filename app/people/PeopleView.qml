import QtQuick
import Plivok.Ui
import Plivok.People

// The people screen of the menu: the own card (search, people nearby, the QR code, the name and two
// buttons), the last message, then the requests and everyone else.
Column {
    id: view
    property PeopleScreen people: null
    /// The screen is the one the menu shows; while it is, the own card is prepared and offered nearby.
    property bool active: visible
    /// A row's or the code's menu, for the menu around to draw.
    signal contextMenu(Item target, real x, real y, var entries)

    width: 292
    topPadding: 4
    bottomPadding: 4
    spacing: 0

    Binding {
        target: view.people
        property: "shown"
        value: view.active
        when: view.people !== null
    }

    Column {
        id: own
        width: parent.width
        spacing: 0

        Item { width: 1; height: view.people && view.people.showsCard ? 2 : 0 }
        FindField {
            visible: view.people !== null && view.people.showsCard
            width: parent.width
            people: view.people
        }
        NearbyStage {
            visible: view.people !== null && view.people.showsCard
            width: parent.width
            people: view.people
            onCodeMenu: (x, y) => view.contextMenu(this, x, y,
                [{ kind: "command", text: tx("Kopiuj"), act: () => view.people.copyCode() }])
        }
        Item {
            visible: view.people === null || !view.people.showsCard
            width: parent.width
            height: 152
            Rectangle {
                objectName: "box"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                width: 144
                height: 144
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.06)
                PlainLabel {
                    visible: view.people !== null && view.people.boxText !== ""
                    anchors.centerIn: parent
                    width: parent.width - 24
                    horizontalAlignment: Text.AlignHCenter
                    text: view.people ? Texts.typeset(view.people.boxText) : ""
                    font.pixelSize: 12
                    color: Paper.secondary
                    wrapMode: Text.Wrap
                }
                Rectangle {
                    id: spinner
                    visible: view.people !== null && view.people.boxText === ""
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    radius: 8
                    color: "transparent"
                    border.width: 2
                    border.color: Qt.rgba(1, 1, 1, 0.45)
                    RotationAnimation on rotation { running: spinner.visible && !Paper.reduceMotion; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
                    Rectangle { width: 5; height: 5; radius: 2.5; color: "white" }
                }
            }
        }

        Column {
            width: parent.width
            topPadding: 6
            spacing: 1
            opacity: view.people && view.people.canSend ? 1 : 0.5
            readonly property bool named: view.people !== null && view.people.handle !== ""
            PlainLabel {
                objectName: "ownTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: !view.people ? "" : parent.named ? "@" + view.people.handle : view.people.macName
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            PlainLabel {
                visible: parent.named ? view.people.ownName !== "" : true
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: !view.people ? "" : parent.named ? view.people.ownName : Texts.typeset(tx("@nazwę wybierzesz w Plivoku na iPhonie."))
                font.pixelSize: 11
                color: Paper.secondary
                wrapMode: parent.named ? Text.NoWrap : Text.Wrap
                elide: parent.named ? Text.ElideRight : Text.ElideNone
            }
        }

        Item {
            width: parent.width
            height: buttons.implicitHeight + 8
            Row {
                id: buttons
                y: 8
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                PillButton {
                    objectName: "copyLink"
                    text: view.people && view.people.copied ? tx("Skopiowano") : tx("Kopiuj link")
                    enabled: view.people !== null && view.people.canSend && view.people.inviteLink !== ""
                    onClicked: view.people.copyInvite()
                }
                PillButton {
                    objectName: "pasteCard"
                    text: tx("Wklej wizytówkę")
                    enabled: view.people !== null && view.people.canSend
                    onClicked: view.people.pasteCard()
                }
            }
        }
    }

    PlainLabel {
        objectName: "message"
        visible: view.people !== null && view.people.message !== ""
        width: parent.width
        topPadding: 8
        text: view.people ? Texts.typeset(view.people.message) : ""
        font.pixelSize: 11
        color: Paper.warningText
        wrapMode: Text.Wrap
    }

    Item { width: 1; height: view.people && view.people.hasPeople ? 12 : 0 }
    CappedScroll {
        width: parent.width
        maxHeight: 220
        Column {
            width: parent.width
            spacing: 6
            Repeater {
                model: view.people ? view.people.requests : null
                RequestRow {
                    required property var model
                    width: 292
                    letter: model.letter
                    title: model.title
                    mark: model.mark
                    subtitle: model.subtitle
                    warned: model.layout === "warned"
                    headline: model.headline
                    sentence: model.sentence
                    addTitle: model.addTitle
                    safeTitle: model.safeTitle
                    hint: model.hint
                    busy: model.busy
                    onAccept: view.people.accept(model.key)
                    onReject: view.people.reject(model.key)
                }
            }
            Column {
                width: parent.width
                spacing: 2
                Repeater {
                    objectName: "contacts"
                    model: view.people ? view.people.contacts : null
                    PersonRow {
                        id: personRow
                        required property var model
                        objectName: "person-" + model.id
                        width: 292
                        person: model
                        onAddAnyway: view.people.addAnyway(model.key)
                        onRemove: view.people.remove(model.key)
                        onConfirmNumber: view.people.confirmNumber(model.key)
                        onContextMenu: (x, y) => view.contextMenu(personRow, x, y,
                            [{ kind: "command", text: tx("Usuń"), enabled: !personRow.busy,
                               act: () => personRow.removeClick() }])
                    }
                }
            }
        }
    }
}
