import QtQuick
import Plivok.Shell

// The installer's window in one state, on the same neutral desk as the first-run cards, since the
// window itself is clear around its card; the failure's text is looked up here, in the scene's language.
Rectangle {
    id: scene
    property var model: ({})
    implicitWidth: stage.implicitWidth
    implicitHeight: stage.implicitHeight
    color: "#d9d6ce"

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
