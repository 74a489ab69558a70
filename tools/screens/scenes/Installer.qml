import QtQuick
import Plivok.Shell

// The installer's window in one state; the failure's text is looked up here, in the scene's language.
Item {
    id: scene
    property var model: ({})
    implicitWidth: stage.implicitWidth
    implicitHeight: stage.implicitHeight

    InstallerStage {
        id: stage
        anchors.fill: parent
        model: ({
            mode: scene.model.mode,
            message: scene.model.failure ? tx(scene.model.failure) : "",
            replaces: scene.model.replaces || "",
            downgrade: !!scene.model.downgrade,
            visible: scene.model.visible === undefined ? true : scene.model.visible
        })
    }
}
