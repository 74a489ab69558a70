import QtQuick
import Plivok.Console.Look
import Plivok.Console.Statistics

// A deck: a front card with a large figure over as many back cards as the count has orders of magnitude.
Item {
    id: deck
    property RwPaleta rw: Rw.jasne
    property string liczba
    property string podpis
    property var stopka: undefined
    property real ile: 0

    readonly property int backs: RwStolUklad.tyl(ile)
    width: 106
    height: 154
    // One element for a screen reader, its texts read together once.
    Accessible.role: Accessible.StaticText
    Accessible.name: [liczba, podpis, stopka === undefined ? "" : stopka].filter(t => t !== "").join(", ")

    Repeater {
        model: deck.backs
        Rectangle {
            required property int index
            // The deepest card first, so that the one right under the front card lies on top.
            readonly property int depth: deck.backs - 1 - index
            x: 2.5 * (depth + 1)
            y: 3.5 * (depth + 1)
            width: 96
            height: 142
            radius: 16
            color: deck.rw.talia[Math.min(depth, 2)]
            border.width: 0.5
            border.color: deck.rw.kreska
        }
    }
    Item {
        width: 96
        height: 142
        RwCien {
            anchors.fill: parent
            blur: 2
            dy: 2
            radius: 16
        }
        RwCien {
            anchors.fill: parent
            blur: 9
            dy: 10
            radius: 16
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: deck.rw.papier
            border.width: 0.5
            border.color: deck.rw.kreska
        }
        RwText {
            rw: deck.rw
            Accessible.ignored: true
            x: 11
            y: 11
            width: 96 - 22
            height: 26
            text: deck.liczba
            cyfry: true
            font.pixelSize: 20
            font.weight: Font.DemiBold
            font.letterSpacing: -0.6
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            maximumLineCount: 1
        }
        RwText {
            rw: deck.rw
            Accessible.ignored: true
            x: 11
            y: 11 + 26 + 3
            width: 96 - 22
            text: deck.podpis
            font.pixelSize: 11
            wrapMode: Text.Wrap
            color: deck.rw.tusz2
        }
        RwText {
            rw: deck.rw
            Accessible.ignored: true
            visible: deck.stopka !== undefined
            x: 11
            width: 96 - 22
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 11
            text: visible ? deck.stopka : ""
            cyfry: true
            font.pixelSize: 10
            wrapMode: Text.Wrap
            color: deck.rw.tusz3
        }
    }
}
