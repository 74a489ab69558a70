import QtQuick
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Screens

// The console's card under the tray icon over a real model, on a desk so its edges show.
Rectangle {
    id: scene
    property var model: ({})

    implicitWidth: view.implicitWidth + 48
    implicitHeight: view.implicitHeight + 48
    color: scene.model.dark ? "#2b2b2d" : "#c9c6c0"

    ConsoleSample {
        id: sample
        state: scene.model
    }
    ReruvuOkienko {
        id: view
        x: 24
        y: 24
        height: implicitHeight
        reruvu: sample.reruvu
        rw: scene.model.dark ? Rw.ciemne : Rw.jasne
    }
}
