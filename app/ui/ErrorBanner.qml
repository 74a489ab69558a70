import QtQuick
import Plivok.Ui

// A failure in words with a way to try again; the message wraps and the button keeps to the end.
Rectangle {
    id: banner
    property string message
    signal retry

    implicitWidth: 300
    implicitHeight: Math.max(words.implicitHeight, again.implicitHeight) + 16
    radius: 16
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message
    color: Qt.rgba(Paper.systemRed.r, Paper.systemRed.g, Paper.systemRed.b, 0.14)

    PlainLabel {
        id: words
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        // 8 to the spacer, at least 4 of it, 8 to the button.
        width: Math.max(0, again.x - x - 20)
        text: banner.message
        font.pixelSize: 12
        color: Paper.failureText
        wrapMode: Text.Wrap
    }

    PlainLabel {
        id: again
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: tx("Spróbuj ponownie")
        font.pixelSize: 12
        font.weight: Font.DemiBold
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.focusable: true
        Accessible.onPressAction: banner.retry()
        Keys.onReturnPressed: banner.retry()
        Keys.onEnterPressed: banner.retry()
        Keys.onSpacePressed: banner.retry()

        Rectangle {
            visible: again.activeFocus
            anchors.fill: parent
            anchors.margins: -4
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(1, 1, 1, 0.55)
        }

        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: banner.retry()
        }
    }
}
