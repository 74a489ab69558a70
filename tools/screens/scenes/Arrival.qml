import QtQuick
import Plivok.Ui
import Plivok.StatusBar
import Plivok.Screens

// The arrival panel at rest under the tray icon, over a desktop so the glass shows.
Rectangle {
    id: scene
    property var model: ({})

    readonly property real bar: 24
    implicitWidth: 414 + 24
    implicitHeight: bar + 128 + 12
    color: "#3b4a5e"

    StatusSample {
        id: sample
        state: scene.model
    }
    Rectangle {
        width: parent.width
        height: scene.bar
        color: "#1b1b1d"
        TrayIconPicture {
            // Where the panel puts the icon's centre: 52 points in from the end the pill opens away from.
            x: 12 + ((scene.model.toward || -1) > 0 ? 52 : 414 - 52) - width / 2
            anchors.verticalCenter: parent.verticalCenter
            look: "active"
            ink: "white"
        }
    }
    ArrivalDrip {
        x: 12
        y: scene.bar
        stage: sample.stage
    }
}
