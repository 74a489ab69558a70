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
    PlainLabel {
        id: name
        width: Math.min(implicitWidth, title.maxWidth - (markLabel.visible ? markLabel.implicitWidth : 0))
        text: title.text
        font.pixelSize: title.size
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    PlainLabel {
        id: markLabel
        visible: title.mark !== ""
        anchors.baseline: name.baseline
        text: " · " + title.mark
        font.pixelSize: Math.round(title.size - 1.5)
        font.family: Paper.monoFamily
        color: Qt.rgba(1, 1, 1, 0.55)
    }
}
