import QtQuick
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Screens

// The abuse guards screen over a real model, as wide as the panel gives it at the window's usual size;
// `otworz` opens the block-address form ("blokada") or a threshold's editor (its key).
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
    RwNaduzyciaEkran {
        id: content
        x: 24
        y: 24
        width: scene.width - 48
        reruvu: sample.reruvu
        rw: scene.rw
        Component.onCompleted: {
            const what = scene.model.otworz || ""
            if (what === "blokada") {
                stan.zablokuj()
                stan.adres = "203.0.113.7"
                stan.godziny = "48"
            } else if (what !== "") {
                zmienProg(what)
            }
        }
    }
}
