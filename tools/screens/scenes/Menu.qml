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
    // Only for the header's send button: dimmed where the scene says the Mac cannot send yet.
    SendSample {
        id: sending
        state: ({ canSend: scene.model.canSend !== false })
    }
    MenuView {
        id: view
        x: 12
        y: 12
        menu: sample.menu
        send: sending.panel
        Component.onCompleted: if (scene.model.more) view.openMore()
    }
    function visit(item, act) {
        act(item)
        for (let i = 0; i < item.children.length; ++i)
            visit(item.children[i], act)
    }
    // The "Więcej" menu with its phone submenu open; the hanging tag at rest, or caught in `tagPose`
    // on its way out.
    Timer {
        running: scene.model.submenu !== undefined || scene.model.tag !== undefined
        interval: 50
        onTriggered: scene.visit(view, item => {
            if (scene.model.submenu && item.enter && item.trail !== undefined)
                item.enter(item.entries.findIndex(entry => entry.kind === "submenu"))
            if (item.place && item.cardY !== undefined) {
                item.place(null, null, false)
                const pose = scene.model.tagPose
                if (pose) {
                    item.cardY = pose.y
                    item.cardAngle = pose.angle
                    item.cardOpacity = pose.opacity
                    item.stringLength = pose.string
                    item.stringOpacity = pose.opacity
                }
            }
        })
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
    // A session's context menu, as after a right click on its row.
    Timer {
        running: scene.model.sessionMenu !== undefined
        interval: 50
        onTriggered: scene.visit(view, item => {
            if (item.sessionId !== undefined && item.title === scene.model.sessionMenu)
                view.sessionMenu(item, item.width - 60, item.height / 2, item.sessionId)
        })
    }
}
