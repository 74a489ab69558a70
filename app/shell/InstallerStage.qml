import QtQuick
import Plivok.Ui
import Plivok.Welcome

// The installer's window: the card over the deck of paper, 150 below the top edge. The card leaves at
// once when the flight takes its picture; the deck fades out behind it. The stage is a focus scope, so
// the keyboard it is given reaches the card: Return installs there, and Escape comes back up here.
FocusScope {
    id: stage
    /// mode, message, visible, replaces, downgrade: the installer's model or a plain object of them.
    property var model
    signal install
    signal close

    readonly property bool shown: model.visible === undefined || model.visible
    readonly property rect cardRect: Qt.rect(frame.x, frame.y, frame.width, frame.height)

    implicitWidth: 510
    implicitHeight: 836
    Keys.onEscapePressed: stage.close()

    Item {
        id: frame
        x: (stage.width - width) / 2
        y: 150
        width: Paper.cardWidth
        height: Paper.cardHeight

        WelcomeDeck {
            under: (stage.model.replaces || "") === "" ? 3 : 0
            opacity: stage.shown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        }
        SoftShadow {
            anchors.fill: parent
            anchors.margins: -blur
            anchors.topMargin: 22 - blur
            anchors.bottomMargin: -22 - blur
            blur: 28
            cornerRadius: Paper.cardRadius
            color: Qt.rgba(0, 0, 0, 0.3)
            visible: stage.shown
        }
        HelloCard {
            objectName: "card"
            visible: stage.shown
            focus: true
            mode: stage.model.mode || "ready"
            message: stage.model.message || ""
            replaces: stage.model.replaces || ""
            downgrade: !!stage.model.downgrade
            onInstall: stage.install()
            onClose: stage.close()
        }
    }
}
