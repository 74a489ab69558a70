import QtQuick
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Console.Statistics
import Plivok.Screens

// A console screen over a real model, as wide as the panel gives it at the window's usual size.
Rectangle {
    id: scene
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne

    implicitWidth: 1368 - 248
    implicitHeight: content.height + 48
    color: rw.papier

    ConsoleSample {
        id: sample
        state: scene.model
    }
    Loader {
        id: content
        x: 24
        y: 24
        width: scene.width - 48
        sourceComponent: ({ teraz: teraz, ruch: ruch, maszyna: maszyna, zespol: zespol })[scene.model.ekran] || null
    }
    Component {
        id: teraz
        RwTerazEkran { reruvu: sample.reruvu; rw: scene.rw }
    }
    Component {
        id: ruch
        RwRuchEkran { reruvu: sample.reruvu; rw: scene.rw }
    }
    Component {
        id: maszyna
        RwMaszynaEkran { reruvu: sample.reruvu; rw: scene.rw }
    }
    Component {
        id: zespol
        RwZespolEkran {
            reruvu: sample.reruvu
            rw: scene.rw
            // What the state has typed into the add-person form.
            Component.onCompleted: {
                const typed = scene.model.forma || {}
                for (const name in typed)
                    forma[name] = typed[name]
            }
        }
    }
}
