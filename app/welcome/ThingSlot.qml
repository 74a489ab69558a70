import QtQuick
import Plivok.Ui
import Plivok.Welcome

// The slot of the flick card: a tilted card waits in it, and the first item falls in through its top.
Item {
    id: slot
    property bool arrived: false
    property string kind: "file"
    property string file

    Accessible.role: Accessible.Graphic
    Accessible.name: arrived ? tx("Pierwsza rzecz z iPhone'a") : tx("Pusta karta czeka na pierwszą rzecz z iPhone'a")

    Item {
        id: content
        width: 96
        height: 126
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 14
        Accessible.ignored: true

        Rectangle {
            width: 96
            height: 126
            radius: 22
            rotation: -8
            x: -4.6
            y: -32.4
            color: Qt.rgba(Paper.ink.r, Paper.ink.g, Paper.ink.b, 0.16)
        }
        Rectangle {
            objectName: "empty"
            width: 96
            height: 126
            radius: 22
            rotation: -8
            color: Paper.paperDeep
            border.width: 2.5
            border.color: Paper.ink
            opacity: slot.arrived ? 0 : 1
            Behavior on opacity { PaperAnimation { spring: CardRules.fall } }
        }
        Item {
            id: thing
            objectName: "thing"
            width: 96
            height: 126
            rotation: -8
            opacity: slot.arrived ? 1 : 0
            property real fall: slot.arrived ? 0 : -170
            transform: Translate { y: thing.fall }
            Behavior on opacity { PaperAnimation { spring: CardRules.fall } }
            Behavior on fall { PaperAnimation { spring: CardRules.fall } }

            // A picture that fills the card covers the ink; painted under it anyway, the ink would
            // show as a dark seam along the rounded edge.
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: !picture.loaded ? Paper.paper : picture.fills ? "transparent" : Paper.ink
            }
            PlainLabel {
                anchors.centerIn: parent
                visible: !picture.loaded && slot.kind === "text"
                text: "Aa"
                font.pixelSize: 30
                font.weight: Font.DemiBold
                color: Paper.ink
            }
            Symbol {
                anchors.centerIn: parent
                visible: !picture.loaded && slot.kind !== "text"
                name: "doc"
                size: 30
                weight: Font.Light
                color: Paper.ink
            }
        }
        // Upright and painted already turned, about the same centre as the card it lies on, with room
        // for its turned corners.
        ThumbnailPicture {
            id: picture
            readonly property real inset: slot.kind === "file" ? 14 : 0
            readonly property real turn: Math.abs(thing.rotation) * Math.PI / 180
            face: Qt.size(thing.width - 2 * inset, thing.height - 2 * inset)
            width: Math.ceil(face.width * Math.cos(turn) + face.height * Math.sin(turn)) + 4
            height: Math.ceil(face.width * Math.sin(turn) + face.height * Math.cos(turn)) + 4
            x: (thing.width - width) / 2
            y: (thing.height - height) / 2
            tilt: thing.rotation
            opacity: thing.opacity
            transform: Translate { y: thing.fall }
            file: slot.arrived && slot.kind !== "text" ? slot.file : ""
            kind: slot.kind
            side: 252
            fills: slot.kind !== "file"
            radius: inset > 0 ? 0 : 22
        }
    }
}
