import QtQuick
import Plivok.Console
import Plivok.Screens

// One moderation screen over a real model, as wide as the window's smallest panel leaves it. The model
// may name what the operator typed and chose: `q` and `powod` (then the account is looked up), `lista`
// and `grupa` for the reports.
Item {
    id: scene
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne

    implicitWidth: 872
    implicitHeight: Math.max(400, (screen.item ? screen.item.height : 0) + 64)

    ConsoleSample {
        id: sample
        state: scene.model
    }
    Rectangle {
        anchors.fill: parent
        color: scene.rw.papier
    }
    Loader {
        id: screen
        x: 24
        y: 32
        width: scene.width - 48
        sourceComponent: scene.model.ekran === "zgloszenia" ? reports : accounts
    }
    Component {
        id: accounts
        RwKontaEkran {
            reruvu: sample.reruvu
            rw: scene.rw
            Component.onCompleted: {
                q = scene.model.q || ""
                powod = scene.model.powod || ""
                otworz()
            }
        }
    }
    Component {
        id: reports
        RwZgloszeniaEkran {
            reruvu: sample.reruvu
            rw: scene.rw
            Component.onCompleted: {
                if (scene.model.lista)
                    pokaz(scene.model.lista)
                if (scene.model.grupa)
                    wybierz(scene.model.grupa)
            }
        }
    }
}
