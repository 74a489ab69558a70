import QtQuick
import Plivok.Ui

// One person found nearby or by @name: a round face that tells the state, the name and mark under it.
// A click gives the own card; a card that only looks like someone listed, or is no longer the same
// person, first asks under the circle, and only a second click within five seconds adds it.
Item {
    id: circle
    property var person: ({})
    property real side: 38
    readonly property string state_: person.state || "stranger"
    readonly property bool busy: person.busy === true
    readonly property bool actionable: person.actionable === true
    readonly property bool needsConfirm: person.needsConfirm === true
    readonly property bool asking: choice.armed
    readonly property bool hovering: pointer.containsMouse
    readonly property int landed: person.landed || 0
    signal action
    signal confirm

    function tap() {
        if (!circle.actionable || circle.busy)
            return
        if (circle.needsConfirm)
            choice.click()
        else
            circle.action()
    }

    implicitWidth: Math.max(side, caption.implicitWidth)
    implicitHeight: side + 4 + caption.implicitHeight

    // Every circle is reached by Tab and pressed with Space or Return as with a click.
    activeFocusOnTab: true
    Keys.onSpacePressed: circle.tap()
    Keys.onReturnPressed: circle.tap()
    Keys.onEnterPressed: circle.tap()

    Accessible.focusable: true
    Accessible.role: actionable ? Accessible.Button : Accessible.StaticText
    Accessible.name: person.title || ""
    Accessible.description: person.status || ""
    Accessible.onPressAction: circle.tap()

    TwoClick {
        id: choice
        shown: circle.visible
        onConfirmed: circle.confirm()
    }

    onState_Changed: if (state_ === "asking") pop.restart()
    Component.onCompleted: if (state_ === "asking") pop.restart()
    onLandedChanged: if (landed > 0) bounce.restart()

    Item {
        id: faceHolder
        width: circle.side
        height: circle.side
        anchors.horizontalCenter: parent.horizontalCenter
        property real bounceScale: 1
        property real popScale: 1
        // Only the magnification follows the spring; the bounce and the pop run their own keyframes.
        property real hoverScale: circle.hovering && circle.actionable && !circle.busy ? 1.06 : 1
        Behavior on hoverScale { PaperAnimation { spring: Paper.armed } }
        scale: bounceScale * popScale * hoverScale

        Rectangle {
            id: ring
            anchors.centerIn: parent
            width: circle.side + 8
            height: circle.side + 8
            radius: width / 2
            color: "transparent"
            border.width: 1.2
            border.color: Qt.rgba(1, 1, 1, 0.6)
            opacity: circle.state_ === "waiting" ? 1 : 0
            scale: circle.state_ === "waiting" ? 1 : 0.8
            Behavior on opacity { PaperAnimation { spring: Paper.armed } }
            Behavior on scale { PaperAnimation { spring: Paper.armed } }
        }
        Rectangle {
            objectName: "focusRing"
            anchors.centerIn: parent
            width: circle.side + 12
            height: circle.side + 12
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(1, 1, 1, 0.45)
            visible: circle.activeFocus
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(1, 1, 1, circle.state_ === "asking" ? 1
                                  : circle.state_ === "lookalike" || circle.state_ === "notSamePerson" ? 0.08
                                  : circle.state_ === "stranger" && circle.hovering ? 0.18 : 0.12)
            Behavior on color { ColorAnimation { duration: Paper.armed.duration } }
        }
        PlainLabel {
            anchors.centerIn: parent
            visible: circle.state_ !== "added"
            text: circle.state_ === "lookalike" || circle.state_ === "notSamePerson" ? "?" : (circle.person.letter || "")
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: circle.state_ === "asking" ? "black"
                   : circle.state_ === "lookalike" || circle.state_ === "notSamePerson" ? Qt.rgba(1, 1, 1, 0.55)
                   : Qt.rgba(1, 1, 1, circle.state_ === "waiting" ? 0.7 : 1)
        }
        Symbol {
            anchors.centerIn: parent
            visible: circle.state_ === "added"
            name: "checkmark"
            size: 14
            weight: Font.DemiBold
            color: "white"
        }
    }

    Column {
        id: caption
        anchors.top: faceHolder.bottom
        anchors.topMargin: 4
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 1
        PlainLabel {
            objectName: "question"
            visible: circle.asking && (circle.person.question || "") !== ""
            width: Math.min(implicitWidth, 96)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: circle.person.question || ""
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Paper.warningText
            wrapMode: Text.Wrap
            onVisibleChanged: if (visible) appear.restart()
            NumberAnimation on opacity { id: appear; from: 0; to: 1; duration: 200; running: false }
        }
        PlainLabel {
            objectName: "circleTitle"
            visible: !circle.asking || (circle.person.question || "") === ""
            width: Math.min(implicitWidth, 64)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: circle.person.title || ""
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, circle.state_ === "asking" ? 1 : 0.7)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PlainLabel {
            visible: (!circle.asking || (circle.person.question || "") === "") && (circle.person.mark || "") !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: circle.person.mark || ""
            font.pixelSize: 10
            font.family: Paper.monoFamily
            color: Qt.rgba(1, 1, 1, 0.5)
        }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        enabled: circle.actionable && !circle.busy
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: circle.tap()
    }

    SequentialAnimation {
        id: bounce
        NumberAnimation { target: faceHolder; property: "bounceScale"; to: 1.16; duration: Paper.reduceMotion ? 0 : 120; easing.type: Easing.OutQuad }
        NumberAnimation { target: faceHolder; property: "bounceScale"; to: 1; duration: Paper.reduceMotion ? 0 : 500; easing.type: Easing.OutBack }
    }
    SequentialAnimation {
        id: pop
        NumberAnimation { target: faceHolder; property: "popScale"; to: 0.82; duration: Paper.reduceMotion ? 0 : 80; easing.type: Easing.OutQuad }
        NumberAnimation { target: faceHolder; property: "popScale"; to: 1.24; duration: Paper.reduceMotion ? 0 : 180; easing.type: Easing.OutQuad }
        NumberAnimation { target: faceHolder; property: "popScale"; to: 1; duration: Paper.reduceMotion ? 0 : 550; easing.type: Easing.OutBack }
    }
}
