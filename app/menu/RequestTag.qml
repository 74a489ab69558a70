import QtQuick
import Plivok.Ui
import Plivok.Menu

// The open request to a phone, hanging over the main screen as a paper tag on a string: let down when
// it first shows, pulled up out of sight when answered, falling after a refusal, faded otherwise. One
// tag shows one request; a new request makes a new tag.
Item {
    id: tag
    property PhoneRequest request: null
    /// Let down to its place: once, when it first shows.
    property bool lowered: false
    readonly property int phase: request ? request.phase : 6
    readonly property bool reduceMotion: Paper.reduceMotion

    property real cardY: 0
    property real cardAngle: 0
    property real cardOpacity: 1
    property real stringLength: 0
    property real stringOpacity: 1

    implicitWidth: 292
    implicitHeight: TagLayout.cardHeight

    function place(cardMotion, stringMotion, animated) {
        const hang = TagLayout.hang(phase, lowered, reduceMotion)
        const length = TagLayout.stringHeight(hang.y, phase)
        cardMoves.stop()
        stringMoves.stop()
        if (!animated) {
            cardY = hang.y
            cardAngle = hang.angle
            cardOpacity = hang.opacity
            stringLength = length
            stringOpacity = hang.opacity
            return
        }
        for (const move of [moveY, moveAngle, moveOpacity]) {
            move.duration = cardMotion.duration
            move.easing = cardMotion.curve
        }
        for (const move of [moveLength, moveStringOpacity]) {
            move.duration = stringMotion.duration
            move.easing = stringMotion.curve
        }
        moveY.to = hang.y
        moveAngle.to = hang.angle
        moveOpacity.to = hang.opacity
        moveLength.to = length
        moveStringOpacity.to = hang.opacity
        cardMoves.start()
        stringMoves.start()
    }

    Component.onCompleted: {
        place(null, null, false)
        lowered = true
        const motion = TagLayout.lowering(reduceMotion)
        place(motion, motion, true)
    }
    onPhaseChanged: place(TagLayout.cardMotion(phase, reduceMotion), TagLayout.stringMotion(phase, reduceMotion), true)

    ParallelAnimation {
        id: cardMoves
        NumberAnimation { id: moveY; target: tag; property: "cardY" }
        NumberAnimation { id: moveAngle; target: tag; property: "cardAngle" }
        NumberAnimation { id: moveOpacity; target: tag; property: "cardOpacity" }
    }
    ParallelAnimation {
        id: stringMoves
        NumberAnimation { id: moveLength; target: tag; property: "stringLength" }
        NumberAnimation { id: moveStringOpacity; target: tag; property: "stringOpacity" }
    }

    // What the tag draws outside its row: the string above it, and the way down of a falling tag.
    Item {
        id: reach
        y: -TagLayout.reachAbove
        width: tag.width
        height: tag.height + TagLayout.reachAbove + TagLayout.reachBelow
        clip: true

        Rectangle {
            x: TagLayout.eyeletX - TagLayout.stringWidth / 2
            y: TagLayout.reachAbove + TagLayout.stringTop
            width: TagLayout.stringWidth
            height: tag.stringLength
            color: Qt.rgba(Paper.paper.r, Paper.paper.g, Paper.paper.b, 0.9)
            opacity: tag.stringOpacity
        }

        Item {
            id: card
            y: TagLayout.reachAbove + tag.cardY
            width: tag.width
            height: TagLayout.cardHeight
            opacity: tag.cardOpacity
            transform: Rotation {
                origin.x: card.width
                origin.y: 0
                angle: tag.cardAngle
            }

            TagPaper {
                anchors.fill: parent
                color: Paper.paper
            }
            TagRing {
                x: TagLayout.eyeletX - width / 2
                y: TagLayout.eyeletY - height / 2
                width: TagLayout.ringSide
                height: TagLayout.ringSide
                fraction: tag.request ? tag.request.fraction : 0
                trackColor: Paper.paperDeep
                color: Paper.ink
                Accessible.ignored: true
            }
            Column {
                id: words
                x: TagLayout.eyeletX + TagLayout.ringSide / 2 + 11
                anchors.verticalCenter: parent.verticalCenter
                width: card.width - x - 6 - (cancel.visible ? cancel.width + 11 : 0) - 8
                spacing: 2
                Accessible.role: Accessible.StaticText
                Accessible.name: title.key + ", " + phone.text

                Crossfade {
                    id: title
                    width: words.width
                    key: tag.request ? tag.request.title : ""
                    animated: !tag.reduceMotion
                    content: Component {
                        PlainLabel {
                            property var key
                            width: parent ? parent.width : 0
                            text: key
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Paper.ink
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.ignored: true
                        }
                    }
                }
                PlainLabel {
                    id: phone
                    width: words.width
                    text: tag.request ? tag.request.phoneName : ""
                    font.pixelSize: 11
                    color: Paper.inkSoft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.ignored: true
                }
            }
            Item {
                id: cancel
                objectName: "cancel"
                visible: tag.request !== null && tag.request.cancellable
                x: card.width - 8 - width
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                activeFocusOnTab: visible
                Accessible.role: Accessible.Button
                Accessible.name: tx("Przestań czekać")
                Accessible.focusable: true
                Accessible.onPressAction: tag.request.cancel()
                Keys.onReturnPressed: tag.request.cancel()
                Keys.onEnterPressed: tag.request.cancel()
                Keys.onSpacePressed: tag.request.cancel()

                Rectangle {
                    anchors.fill: parent
                    visible: cancel.activeFocus
                    radius: 6
                    color: "transparent"
                    border.width: 2
                    border.color: Qt.rgba(Paper.ink.r, Paper.ink.g, Paper.ink.b, 0.45)
                }
                Symbol {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 10
                    weight: Font.Bold
                    color: Paper.inkFaint
                }
                MouseArea {
                    id: cancelHover
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: tag.request.cancel()
                }
            }
        }
    }
    HoverTip {
        x: tag.width - 8 - width
        y: tag.height + 4
        hovering: cancelHover.containsMouse
        text: tx("Przestań czekać")
    }
}
