import QtQuick
import Plivok.Ui

// One person's line: the circle, then the title with its mark, the subtitle and one extra line. With
// `tappable` the circle is a button that opens the person's number.
Item {
    id: line
    property string letter
    property string title
    property string mark
    property string subtitle
    property string extra
    property bool dimmed: false
    property bool tappable: false
    signal circleTapped

    implicitWidth: 292
    implicitHeight: Math.max(28, texts.implicitHeight)

    PersonCircle {
        id: badge
        anchors.verticalCenter: parent.verticalCenter
        letter: line.letter
        dimmed: line.dimmed
        size: 28
    }
    MouseArea {
        id: tap
        anchors.fill: badge
        enabled: line.tappable
        visible: line.tappable
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: line.circleTapped()
        Accessible.role: Accessible.Button
        Accessible.name: tx("Numer do sprawdzenia")
        Accessible.onPressAction: line.circleTapped()
    }
    HoverTip {
        y: badge.height + 4
        hovering: tap.containsMouse
        text: tx("Numer do sprawdzenia")
    }
    Column {
        id: texts
        anchors.left: badge.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        PersonTitle {
            objectName: "personTitle"
            text: line.title
            mark: line.mark
            maxWidth: texts.width
        }
        PlainLabel {
            visible: line.subtitle !== ""
            width: parent.width
            text: line.subtitle
            font.pixelSize: 11
            color: Paper.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        PlainLabel {
            objectName: "extraLine"
            visible: line.extra !== ""
            width: parent.width
            text: line.extra
            font.pixelSize: 11
            color: Paper.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
