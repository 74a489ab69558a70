import QtQuick
import Plivok.Ui
import Plivok.StatusBar

// The drip under the tray icon: a glass bead that runs out of the icon, its neck while it hangs, and
// the pill it opens into, with the notice's face in the bead and its words on the pill. Every place
// and size comes from the stage, frame by frame; this file only draws them.
Item {
    id: drip
    required property IconDripStage stage
    /// Without a compositor the window is cut to the drip's outline, so its edge is painted crisp.
    property bool opaqueCorners: false

    width: 414
    height: 128

    readonly property color glass: Qt.rgba(0.17, 0.17, 0.18, opaqueCorners ? 1 : 0.94)
    readonly property color rim: Qt.rgba(1, 1, 1, 0.16)

    // The rim first, then the glass over it: where the shapes meet they read as one outline.
    Repeater {
        model: [drip.stage.neck, drip.stage.bead, drip.stage.pill]
        Rectangle {
            required property rect modelData
            x: modelData.x - 0.5
            y: modelData.y - 0.5
            width: modelData.width + 1
            height: modelData.height + 1
            radius: height / 2
            color: drip.rim
            antialiasing: true
        }
    }
    Repeater {
        model: [drip.stage.neck, drip.stage.bead, drip.stage.pill]
        Rectangle {
            required property rect modelData
            x: modelData.x + 0.5
            y: modelData.y + 0.5
            width: Math.max(0, modelData.width - 1)
            height: Math.max(0, modelData.height - 1)
            radius: height / 2
            color: drip.glass
            antialiasing: true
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
    Item {
        id: words
        visible: drip.stage.shown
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
