import QtQuick
import Plivok.Ui
import Plivok.Menu
import Plivok.Screens

// The menu popover on its send screen in one state, on a dark desk so its corners show.
Rectangle {
    id: scene
    property var model: ({})

    implicitWidth: view.implicitWidth + 24
    implicitHeight: view.implicitHeight + 24
    color: "#161617"

    MenuSample {
        id: menu
        state: ({ received: true, screen: "send" })
    }
    SendSample {
        id: sample
        state: scene.model
    }
    MenuView {
        id: view
        x: 12
        y: 12
        menu: menu.menu
        send: sample.panel
    }
}
