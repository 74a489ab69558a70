import QtQuick
import Plivok.Console.Look

// A titled section under a rule: the title, something at the trailing end, then the content.
Item {
    id: section
    property RwPaleta rw: Rw.jasne
    property string tytul
    property Component prawo: null
    default property alias tresc: content.data

    // Between the title and the trailing view: the line's spacing of 10 on each side of a gap of at least
    // 8; with nothing at the trailing end only the first spacing and the gap.
    readonly property real gap: trailing.item ? 28 : 18
    implicitWidth: Math.max(heading.implicitWidth + gap + (trailing.item ? trailing.item.implicitWidth : 0),
                            content.implicitWidth)
    // The title and the trailing view share their first baseline; the line is as tall as both reach.
    readonly property real titleBaseline: Math.max(heading.baselineOffset, trailing.item ? trailing.item.baselineOffset : 0)
    readonly property real lineHeight: Math.max(heading.y + heading.height,
                                                trailing.item ? trailing.y + trailing.item.height : 0) - 14
    implicitHeight: 14 + lineHeight + 12 + content.implicitHeight

    Rectangle {
        width: parent.width
        height: 1
        color: section.rw.kreska
    }
    RwText {
        id: heading
        objectName: "tytul"
        rw: section.rw
        y: 14 + section.titleBaseline - baselineOffset
        width: Math.min(implicitWidth, section.width - section.gap - (trailing.item ? trailing.item.implicitWidth : 0))
        text: section.tytul
        font.pixelSize: 15
        font.weight: Font.DemiBold
        font.letterSpacing: -0.22
        wrapMode: Text.Wrap
    }
    Loader {
        id: trailing
        anchors.right: parent.right
        y: 14 + section.titleBaseline - (item ? item.baselineOffset : 0)
        sourceComponent: section.prawo
    }
    Column {
        id: content
        y: 14 + section.lineHeight + 12
        width: section.width
    }
}
