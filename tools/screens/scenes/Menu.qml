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
    // A choice armed for its second click, as after the first click on the agent's row.
    Timer {
        running: scene.model.armed !== undefined
        interval: 50
        onTriggered: {
            const visit = item => {
                if (item.agentName === scene.model.armed && item.disconnectClick)
                    item.disconnectClick()
                for (let i = 0; i < item.children.length; ++i)
                    visit(item.children[i])
            }
            visit(view)
        }
    }
}
