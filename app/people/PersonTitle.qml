import QtQuick
import Plivok.Ui

// A person's title on one line, followed by " · " and the key's mark when the label has one. The mark
// is what tells two people of one name apart, so it is cut last: the title gives way first.
Row {
    id: title
    property string text
    property string mark
    property real size: 13
    property real maxWidth: 200

    spacing: 0
    readonly property int smallSize: Math.floor(size - 1.5)

    PlainLabel {
        id: name
        width: Math.min(implicitWidth, title.maxWidth - (title.mark !== "" ? dot.implicitWidth + markLabel.implicitWidth : 0))
        text: title.text
        font.pixelSize: title.size
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    PlainLabel {
        id: dot
        visible: title.mark !== ""
        anchors.baseline: name.baseline
        text: " · "
        font.pixelSize: title.smallSize
        color: Qt.rgba(1, 1, 1, 0.55)
    }
    PlainLabel {
        id: markLabel
        objectName: "mark"
        visible: title.mark !== ""
        anchors.baseline: name.baseline
        text: title.mark
        font.pixelSize: title.smallSize
        font.family: Paper.monoFamily
        color: Qt.rgba(1, 1, 1, 0.55)
    }
}
