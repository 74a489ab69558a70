import QtQuick
import Plivok.Ui
import Plivok.People

// The people met nearby, the person found by @name first, above the own card's QR code. A click on a
// circle sends a copy of the code flying into it; when it lands the person is added and the circle
// bounces. With reduced motion, or before anything was measured, the card lands at once.
Item {
    id: stage
    property PeopleScreen people: null
    signal codeMenu(real x, real y)

    readonly property bool hasRow: people !== null && people.nearby.count > 0
    implicitWidth: 292
    implicitHeight: rowHolder.height + code.height + 8

    function giveCard(id, target) {
        if (!stage.people || !stage.people.give(id))
            return
        if (Paper.reduceMotion || !target) {
            stage.people.land()
            return
        }
        const centre = target.mapToItem(stage, target.width / 2, target.side / 2)
        flight.x = code.x
        flight.y = code.y
        flight.scale = 1
        flight.visible = true
        flyX.to = centre.x - code.width / 2
        flyY.to = centre.y - code.height / 2
        flyScale.to = target.side * 0.8 / code.width
        flying.start()
    }

    Item {
        id: rowHolder
        width: stage.width
        height: stage.hasRow ? strip.height + 8 : 0
        opacity: stage.hasRow ? 1 : 0
        y: stage.hasRow ? 0 : -6
        Behavior on opacity { PaperAnimation { spring: Paper.menuSpring } }
        Behavior on y { PaperAnimation { spring: Paper.menuSpring } }
        Behavior on height { PaperAnimation { spring: Paper.menuSpring } }

        Flickable {
            id: strip
            width: parent.width
            height: circles.implicitHeight + 8
            contentWidth: Math.max(width, circles.implicitWidth)
            contentHeight: height
            interactive: circles.implicitWidth > width
            boundsBehavior: interactive ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            Row {
                id: circles
                y: 4
                x: Math.max(0, (strip.width - implicitWidth) / 2)
                spacing: 14
                // A person who comes grows from a third of the size; the others make room on a spring.
                add: Transition {
                    enabled: !Paper.reduceMotion
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Paper.pop.duration }
                    NumberAnimation { property: "scale"; from: 0.3; to: 1; duration: Paper.pop.duration; easing: Paper.pop.curve }
                }
                move: Transition {
                    enabled: !Paper.reduceMotion
                    PaperAnimation { properties: "x"; spring: Paper.pop }
                }
                Repeater {
                    model: stage.people ? stage.people.nearby : null
                    NearbyCircle {
                        id: circle
                        required property var model
                        person: model
                        side: 38
                        onAction: stage.giveCard(model.id, circle)
                        onConfirm: stage.people.confirm(model.id)
                    }
                }
            }
        }
    }

    CodeFace {
        id: code
        objectName: "codeFace"
        anchors.horizontalCenter: parent.horizontalCenter
        y: rowHolder.height + 8
        link: stage.people ? stage.people.inviteLink : ""
        Accessible.role: Accessible.Graphic
        Accessible.name: tx("Twoja wizytówka, kod QR")
        Accessible.onPressAction: stage.people.copyCode()
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: mouse => stage.codeMenu(mouse.x, mouse.y)
        }
    }

    CodeFace {
        id: flight
        visible: false
        link: code.link
        Accessible.ignored: true
        transformOrigin: Item.Center
        SoftShadow {
            z: -1
            anchors.fill: parent
            anchors.margins: -blur
            anchors.topMargin: 6 - blur
            anchors.bottomMargin: -6 - blur
            blur: 10
            cornerRadius: 12
            color: Qt.rgba(0, 0, 0, 0.35)
        }
    }
    ParallelAnimation {
        id: flying
        NumberAnimation { id: flyX; target: flight; property: "x"; duration: 300; easing.type: Easing.InQuad }
        NumberAnimation { id: flyY; target: flight; property: "y"; duration: 300; easing.type: Easing.InQuad }
        NumberAnimation { id: flyScale; target: flight; property: "scale"; duration: 300; easing.type: Easing.InQuad }
        onFinished: {
            flight.visible = false
            stage.people.land()
        }
    }
}
