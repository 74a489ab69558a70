import QtQuick
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Screens

// The sheet of commands waiting for a second key, on a real model: several waiting, one whose content
// does not read, none.
Rectangle {
    id: scene
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne

    implicitWidth: 520
    implicitHeight: sheet.implicitHeight + 60
    color: rw.papier3

    ConsoleSample {
        id: sample
        state: ({ "stan": "otwarty", "czeka": scene.model.czeka, "nieczytelne": scene.model.nieczytelne || 0 })
    }
    RwCzekajace {
        id: sheet
        anchors.centerIn: parent
        height: implicitHeight
        reruvu: sample.reruvu
        rw: scene.rw
    }
}
