import QtQuick
import Plivok.StatusBar

// The landing field under the icon, lit while a sendable drag is over it or not.
Rectangle {
    id: scene
    property var model: ({})

    implicitWidth: pocket.width + 24
    implicitHeight: pocket.height + 24
    color: "#161617"

    Pocket {
        id: pocket
        x: 12
        y: 12
        lit: scene.model.lit === true
    }
}
