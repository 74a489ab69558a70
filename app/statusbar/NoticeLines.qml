import QtQuick
import Plivok.Ui
import Plivok.StatusBar

// A notice's title and subtitle beside its buttons, as wide as they need up to the stage's limit,
// where they wrap or are cut. A click anywhere but on a button closes the notice.
Item {
    id: lines
    required property IconDripStage stage

    readonly property real inset: 18
    readonly property real gap: buttons.visible ? 12 : 0
    readonly property real textLimit: stage.wordsLimit - 2 * inset - gap - buttons.implicitWidth
    readonly property real textWidth: Math.min(textLimit, Math.max(title.implicitWidth, subtitle.implicitWidth))

    width: Math.ceil(2 * inset + textWidth + gap + buttons.implicitWidth)
    height: Math.ceil(Math.max(56, texts.implicitHeight + 18))

    objectName: "noticeLines"
    Accessible.role: Accessible.Notification
    Accessible.name: stage.announcement
    // A click on a received thing's words shows it in the file manager; so does this action.
    Accessible.description: stage.reveals ? tx("Pokaż w Finderze") : ""
    Accessible.onPressAction: lines.stage.tap()

    MouseArea {
        anchors.fill: parent
        onClicked: lines.stage.tap()
    }

    Column {
        id: texts
        x: lines.inset
        anchors.verticalCenter: parent.verticalCenter
        width: lines.textWidth
        spacing: 3

        PlainLabel {
            id: title
            width: lines.textWidth
            text: lines.stage.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            wrapMode: lines.stage.titleLines > 1 ? Text.Wrap : Text.NoWrap
            maximumLineCount: lines.stage.titleLines
            elide: lines.stage.titleLines > 1 ? Text.ElideRight : Text.ElideMiddle
        }
        PlainLabel {
            id: subtitle
            visible: lines.stage.hasSubtitle && !lines.stage.digits
            width: lines.textWidth
            text: lines.stage.subtitle
            font.pixelSize: 11
            color: Paper.secondary
            wrapMode: lines.stage.subtitleLines > 1 ? Text.Wrap : Text.NoWrap
            maximumLineCount: lines.stage.subtitleLines
            elide: Text.ElideRight
        }
        RollingText {
            visible: lines.stage.hasSubtitle && lines.stage.digits
            width: lines.textWidth
            text: lines.stage.subtitle
            font.family: Paper.family
            font.pixelSize: 11
            color: Paper.secondary
        }
    }

    Row {
        id: buttons
        visible: lines.stage.buttons.length > 0
        anchors.right: parent.right
        anchors.rightMargin: lines.inset
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Repeater {
            model: lines.stage.buttons
            NoticeButton {
                required property var modelData
                required property int index
                text: modelData.label
                symbol: modelData.symbol
                tip: modelData.tip
                onClicked: lines.stage.press(index)
                onTipArea: (area) => lines.stage.showTip(area)
            }
        }
    }
}
