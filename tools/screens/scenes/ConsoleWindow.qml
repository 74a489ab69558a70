import QtQuick
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Screens

// The console window's content over a real model in the state the scene names.
Item {
    id: scene
    property var model: ({})

    implicitWidth: view.implicitWidth
    implicitHeight: view.implicitHeight

    ConsoleSample {
        id: sample
        state: scene.model
    }
    ReruvuWidok {
        id: view
        anchors.fill: parent
        reruvu: sample.reruvu
        rw: scene.model.dark ? Rw.ciemne : Rw.jasne
    }
}
