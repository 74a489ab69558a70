import QtQuick
import Plivok.Ui
import Plivok.Menu
import Plivok.Screens

// The menu popover in one state, on a dark desk so its corners show.
Rectangle {
    id: scene
    property var model: ({})

    implicitWidth: view.implicitWidth + 24
    implicitHeight: view.implicitHeight + 24
    color: "#161617"

    MenuSample {
        id: sample
        state: scene.model
    }
    MenuView {
        id: view
        x: 12
        y: 12
        menu: sample.menu
        Component.onCompleted: if (scene.model.more) view.openMore()
    }
}
