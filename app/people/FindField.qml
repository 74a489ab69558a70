import QtQuick
import Plivok.Ui
import Plivok.People

// The search by @name: a small field, Return looks the name up. A found card goes to the people
// nearby; a card whose @name another listed person had shows as a changed-identity card here; anything
// else is one line. Only an owner with an @name can search.
Column {
    id: field
    property PeopleScreen people: null
    readonly property bool canSearch: people !== null && people.handle !== ""

    spacing: 8

    // A new answer arrives in motion; what stands there when the screen opens is simply there.
    readonly property string kind: people ? people.findKind : ""
    property bool ready: false
    Component.onCompleted: ready = true
    onKindChanged: {
        if (!ready || Paper.reduceMotion)
            return
        if (kind === "changed")
            arrive.restart()
        else if (kind === "message")
            fadeIn.restart()
    }

    Connections {
        target: field.people
        function onSearchEnded(clear) {
            if (clear)
                input.text = ""
        }
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 220
        height: 28
        radius: height / 2
        color: Qt.rgba(1, 1, 1, input.activeFocus ? 0.14 : 0.08)
        enabled: field.canSearch

        Row {
            visible: field.canSearch
            x: 12
            width: parent.width - 24
            height: parent.height
            spacing: 3
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: "@"
                font.weight: Font.DemiBold
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            TextInput {
                id: input
                objectName: "findInput"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 20 - (spinner.visible ? spinner.width + 3 : 0)
                color: "white"
                font.family: Paper.family
                font.pixelSize: 13
                font.weight: Font.DemiBold
                clip: true
                selectByMouse: true
                Accessible.name: tx("Znajdź po @nazwie")
                onTextEdited: {
                    const kept = field.people.typed(text)
                    if (kept !== text)
                        text = kept
                }
                onAccepted: field.people.find(text)
            }
            Rectangle {
                id: spinner
                visible: field.people !== null && field.people.searching
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                radius: 6
                color: "transparent"
                border.width: 2
                border.color: Qt.rgba(1, 1, 1, 0.5)
                RotationAnimation on rotation { running: spinner.visible && !Paper.reduceMotion; from: 0; to: 360; duration: 900; loops: Animation.Infinite }
                Rectangle { width: 4; height: 4; radius: 2; color: "white" }
            }
        }
        PlainLabel {
            visible: !field.canSearch
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            text: tx("Najpierw wybierz swoją @nazwę")
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, 0.5)
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            elide: Text.ElideRight
        }
    }

    RequestRow {
        id: changedRow
        visible: field.people !== null && field.people.findKind === "changed"
        width: field.width
        letter: "?"
        title: field.people ? field.people.found.title || "" : ""
        mark: field.people ? field.people.found.mark || "" : ""
        warned: true
        headline: field.people ? field.people.found.headline || "" : ""
        sentence: field.people ? field.people.found.sentence || "" : ""
        addTitle: field.people ? field.people.found.addTitle || "" : ""
        safeTitle: field.people ? field.people.found.safeTitle || "" : ""
        hint: field.people ? field.people.found.hint || "" : ""
        busy: field.people ? field.people.found.busy === true : false
        onAccept: field.people.addFoundAsNew()
        onReject: field.people.declineFound()
        transform: Translate { id: drop }
        ParallelAnimation {
            id: arrive
            NumberAnimation { target: drop; property: "y"; from: -6; to: 0; duration: Paper.armed.duration; easing: Paper.armed.curve }
            NumberAnimation { target: changedRow; property: "opacity"; from: 0; to: 1; duration: 200 }
        }
    }
    PlainLabel {
        objectName: "findMessage"
        visible: field.people !== null && field.people.findKind === "message"
        width: field.width
        horizontalAlignment: Text.AlignHCenter
        text: field.people ? field.people.findMessage : ""
        font.pixelSize: 11
        color: Paper.secondary
        wrapMode: Text.Wrap
        NumberAnimation on opacity { id: fadeIn; from: 0; to: 1; duration: 200; running: false }
    }
}
