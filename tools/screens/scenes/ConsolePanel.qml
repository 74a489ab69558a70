import QtQuick
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Screens

// The working panel over a real model, at the window's smallest size.
Item {
    id: scene
    property var model: ({})

    implicitWidth: 1120
    implicitHeight: 720

    ConsoleSample {
        id: sample
        state: scene.model
    }
    Rectangle {
        anchors.fill: parent
        color: view.rw.papier
    }
    RwPanel {
        id: view
        anchors.fill: parent
        reruvu: sample.reruvu
        rw: scene.model.dark ? Rw.ciemne : Rw.jasne
    }
}
