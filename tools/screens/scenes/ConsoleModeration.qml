import QtQuick
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Screens

// One moderation screen over a real model, as wide as the window's smallest panel leaves it. The sample
// has loaded what the state names; the screen gets what the operator typed (`q`, `powod`) and chose
// (`grupa`).
Item {
    id: scene
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne

    implicitWidth: 872
    implicitHeight: Math.max(400, (screen.item ? screen.item.height : 0) + 64)

    ConsoleSample {
        id: sample
        state: scene.model
    }
    Rectangle {
        anchors.fill: parent
        color: scene.rw.papier
    }
    Loader {
        id: screen
        x: 24
        y: 32
        width: scene.width - 48
        sourceComponent: scene.model.ekran === "zgloszenia" ? reports : scene.model.ekran === "nazwy" ? names : accounts
    }
    Component {
        id: accounts
        RwKontaEkran {
            reruvu: sample.reruvu
            rw: scene.rw
            // Typed before the screen is complete, so that its button comes up as it stands.
            q: scene.model.q || ""
            powod: scene.model.powod || ""
            Component.onCompleted: {
                if (scene.model.menu)
                    pokazUrzadzenia()
            }
        }
    }
    Component {
        id: reports
        RwZgloszeniaEkran {
            reruvu: sample.reruvu
            rw: scene.rw
            Component.onCompleted: {
                if (scene.model.grupa)
                    wybierz(scene.model.grupa)
            }
        }
    }
    Component {
        id: names
        RwNazwyEkran {
            reruvu: sample.reruvu
            rw: scene.rw
        }
    }
}
