import QtQuick
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Screens

// The key's prompt over the lock view, one ask open.
Rectangle {
    id: scene
    property var model: ({})

    implicitWidth: 540
    implicitHeight: 660
    color: rw.papier
    readonly property RwPaleta rw: scene.model.dark ? Rw.ciemne : Rw.jasne

    PromptSample {
        id: sample
        state: scene.model
    }
    RwPytanie {
        anchors.fill: parent
        rw: scene.rw
        pytanie: sample.pytanie
    }
}
