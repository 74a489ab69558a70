import QtQuick
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Screens

// The lock view over a real model in the state the scene names, as the window's middle shows it.
Rectangle {
    id: scene
    property var model: ({})

    implicitWidth: 540
    implicitHeight: 660
    color: rw.papier
    readonly property RwPaleta rw: scene.model.dark ? Rw.ciemne : Rw.jasne

    ConsoleSample {
        id: sample
        state: scene.model
    }
    RwZamek {
        id: lock
        anchors.fill: parent
        reruvu: sample.reruvu
        rw: scene.rw
        link: scene.model.link || ""
        Component.onCompleted: {
            if (scene.model.kopiuj)
                lock.stan.copyOwnerCommand()
            if (scene.model.polacz)
                lock.stan.connectWithLink()
        }
    }
}
