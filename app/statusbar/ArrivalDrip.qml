import QtQuick
import Plivok.Ui
import Plivok.StatusBar

// The drip under the tray icon: a glass bead that runs out of the icon, its neck while it hangs, and
// the pill it opens into, with the notice's face in the bead and its words on the pill. Every place
// and size comes from the stage, frame by frame; this file only draws them.
Item {
    id: drip
    required property IconDripStage stage

    width: 414
    height: 128

    // Opaque, so that where the parts overlap they are one shape with one rim, not a stack of panes:
    // the software renderer has no layer to make the whole see-through at once.
    readonly property color glass: Qt.rgba(0.17, 0.17, 0.18, 1)
    readonly property color rim: Qt.rgba(0.30, 0.30, 0.31, 1)

    // The rim first, then the glass over it: where the shapes meet they read as one outline. The
    // neck and the bead are ellipses (circles stretched), the pill a capsule.
    component Glass: Item {
        id: part
        required property rect area
        required property bool round
        required property color colour
        required property real grow
        // A part shrunk to nothing leaves no speck of rim behind.
        visible: area.width > 0.5 && area.height > 0.5
        x: area.x - grow
        y: area.y - grow
        width: Math.max(0, area.width + 2 * grow)
        height: Math.max(0, area.height + 2 * grow)
        Rectangle {
            width: parent.width
            height: part.round ? parent.width : parent.height
            radius: height / 2
            color: part.colour
            antialiasing: true
            transform: Scale { yScale: part.round && part.width > 0 ? part.height / part.width : 1 }
        }
    }
    Item {
        anchors.fill: parent
        Repeater {
            model: [drip.stage.neck, drip.stage.bead, drip.stage.pill]
            Glass {
                required property rect modelData
                required property int index
                area: modelData
                round: index < 2
                colour: drip.rim
                grow: 0.5
            }
        }
        Repeater {
            model: [drip.stage.neck, drip.stage.bead, drip.stage.pill]
            Glass {
                required property rect modelData
                required property int index
                area: modelData
                round: index < 2
                colour: drip.glass
                grow: -0.5
            }
        }
    }

    readonly property bool over: faceHover.hovered || wordsHover.hovered
    onOverChanged: stage.hover(over)

    // The face, drawn at 50 points in the bead's 56 and stretched with it.
    Item {
        id: face
        visible: drip.stage.shown
        x: drip.stage.face.x
        y: drip.stage.face.y
        width: 56
        height: 56
        opacity: drip.stage.faceOpacity
        transform: Scale {
            xScale: drip.stage.face.width / 56
            yScale: drip.stage.face.height / 56
        }
        Accessible.ignored: true

        ThingFace {
            anchors.centerIn: parent
            visible: drip.stage.faceLook === "thing"
            file: drip.stage.faceFile
            kind: drip.stage.faceKind
            words: drip.stage.faceWords
            side: 50
        }
        PlainLabel {
            anchors.centerIn: parent
            visible: drip.stage.faceLook === "prompt"
            text: ">_"
            font.family: Paper.monoFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        Symbol {
            anchors.centerIn: parent
            visible: drip.stage.faceLook === "symbol"
            name: drip.stage.faceSymbol
            size: 19
            weight: Font.Bold
        }
        HoverHandler { id: faceHover }
        DragHandler {
            id: dragOut
            target: null
            enabled: drip.stage.faceLook === "thing" && drip.stage.noticeKind !== "session"
        }
        Drag.active: dragOut.active
        Drag.dragType: Drag.Automatic
        Drag.supportedActions: Qt.CopyAction
        Drag.mimeData: drip.stage.dragData
    }

    // The words, at their own size up to the limit; the pill follows what they measure.
    // Always there for screen readers, which speak it as it shows; unseen until the pill opens.
    Item {
        id: words
        x: drip.stage.words.x
        y: drip.stage.words.y
        width: lines.width
        height: lines.height
        opacity: drip.stage.wordsOpacity

        NoticeLines {
            id: lines
            stage: drip.stage
            onWidthChanged: drip.stage.measured(width, height)
            onHeightChanged: drip.stage.measured(width, height)
            Component.onCompleted: drip.stage.measured(width, height)
        }
        HoverHandler { id: wordsHover }
    }
}
