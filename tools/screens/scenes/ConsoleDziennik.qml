import QtQuick
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Screens

// The audit-log screen over a real model, in the screen area of the console window.
Rectangle {
    id: scene
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne

    implicitWidth: 1120
    implicitHeight: screen.implicitHeight + 4 + 32
    color: rw.papier

    ConsoleSample {
        id: sample
        state: scene.model
    }
    RwDziennikEkran {
        id: screen
        x: 24
        y: 4
        width: scene.width - 48
        reruvu: sample.reruvu
        rw: scene.rw
    }
    // The check button pressed once the screen stands.
    Timer {
        running: scene.model.sprawdz === true
        interval: 50
        onTriggered: screen.sprawdz()
    }
}
