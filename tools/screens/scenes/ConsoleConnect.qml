import QtQuick
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Screens

// The confirmation of a proposed server over the lock view, as the window lays it.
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
        anchors.fill: parent
        reruvu: sample.reruvu
        rw: scene.rw
    }
    RwWarstwa {
        anchors.fill: parent
        shown: true
        tresc: Component {
            RwPolaczenie { reruvu: sample.reruvu; rw: scene.rw }
        }
    }
}
