import QtQuick
import Plivok.Ui
import Plivok.Menu
import Plivok.People
import Plivok.Screens

// The menu popover on its people screen in one state, on a dark desk so its corners show. `open`
// names a person whose number is shown, `arm` arms the first plain row, `armCircle` the first circle
// that asks before it adds.
Rectangle {
    id: scene
    property var model: ({})

    implicitWidth: view.implicitWidth + 24
    implicitHeight: view.implicitHeight + 24
    color: "#161617"

    MenuSample {
        id: menu
        state: ({ received: true, screen: "people" })
    }
    PeopleSample {
        id: sample
        state: scene.model
    }
    MenuView {
        id: view
        x: 12
        y: 12
        menu: menu.menu
        people: sample.screen
    }
    function visit(item, act) {
        act(item)
        for (let i = 0; i < item.children.length; ++i)
            visit(item.children[i], act)
    }
    Timer {
        running: scene.model.open !== undefined || scene.model.arm !== undefined || scene.model.armCircle !== undefined
        interval: 50
        onTriggered: {
            let armed = false
            let circled = false
            scene.visit(view, item => {
                if (scene.model.open && item.toggleNumber && item.person && item.person.title === scene.model.open)
                    item.toggleNumber()
                if (scene.model.arm && !armed && item.removeClick && item.layout === "plain") {
                    item.removeClick()
                    armed = true
                }
                if (scene.model.armCircle && !circled && item.needsConfirm === true && item.tap) {
                    item.tap()
                    circled = true
                }
            })
        }
    }
}
