import QtQuick
import Plivok.Ui
import Plivok.Screens

// The tray icon in one look: on a dark and a light panel at its own size, enlarged, and what a screen
// reader says of it.
Rectangle {
    id: scene
    property var model: ({})

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 24
    color: "#161617"

    Column {
        id: column
        x: 12
        y: 12
        spacing: 10
        Row {
            spacing: 12
            Repeater {
                model: [["#202022", "white"], ["#e8e8ea", "black"]]
                Rectangle {
                    required property var modelData
                    width: 44
                    height: 28
                    radius: 4
                    color: modelData[0]
                    anchors.verticalCenter: parent.verticalCenter
                    TrayIconPicture {
                        anchors.centerIn: parent
                        look: scene.model.look || "idle"
                        fraction: scene.model.fraction || 0
                        ink: parent.modelData[1]
                    }
                }
            }
            Rectangle {
                width: 88
                height: 88
                radius: 8
                color: "#202022"
                TrayIconPicture {
                    id: large
                    anchors.centerIn: parent
                    width: 72
                    height: 72
                    look: scene.model.look || "idle"
                    fraction: scene.model.fraction || 0
                    ink: "white"
                }
            }
        }
        PlainLabel {
            width: 256
            text: large.description
            font.pixelSize: 12
            color: Paper.secondary
            wrapMode: Text.Wrap
        }
    }
}
