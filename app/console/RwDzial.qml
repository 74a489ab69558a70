import QtQuick
import Plivok.Console

// A titled section under a rule: the title, something at the trailing end, then the content.
Item {
    id: section
    property RwPaleta rw: Rw.jasne
    property string tytul
    property Component prawo: null
    default property alias tresc: content.data

    implicitWidth: Math.max(heading.implicitWidth + 18 + (trailing.item ? trailing.item.implicitWidth : 0),
                            content.implicitWidth)
    implicitHeight: 14 + Math.max(heading.implicitHeight, trailing.item ? trailing.item.implicitHeight : 0) + 12
                    + content.implicitHeight

    Rectangle {
        width: parent.width
        height: 1
        color: section.rw.kreska
    }
    RwText {
        id: heading
        rw: section.rw
        y: 14
        width: Math.min(implicitWidth, section.width - 18 - (trailing.item ? trailing.item.implicitWidth : 0))
        text: section.tytul
        font.pixelSize: 15
        font.weight: Font.DemiBold
        font.letterSpacing: -0.22
        wrapMode: Text.Wrap
    }
    Loader {
        id: trailing
        anchors.right: parent.right
        // On the title's first baseline.
        y: heading.y + heading.baselineOffset - (item ? item.baselineOffset : 0)
        sourceComponent: section.prawo
    }
    Column {
        id: content
        y: 14 + Math.max(heading.height, trailing.item ? trailing.item.height : 0) + 12
        width: section.width
    }
}
