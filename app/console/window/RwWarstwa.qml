import QtQuick
import Plivok.Console.Look
import Plivok.Ui
import Plivok.Console.Window

// A layer over the whole window: a dimming that fades, and its content in the middle, fading and growing
// from a little smaller. Nothing below takes input while it is shown, neither the pointer nor the keys:
// Tab and Shift+Tab go round the layer's own controls. A new `klucz` makes the content afresh.
Item {
    id: layer
    property bool shown: false
    property string klucz
    property Component tresc
    /// The content while it is shown.
    readonly property alias item: content.item

    visible: opacity > 0
    // Shown again before its content went, the layer takes the keys back for it.
    onShownChanged: if (shown && content.item) content.item.forceActiveFocus()
    opacity: shown ? 1 : 0
    Behavior on opacity { PaperAnimation { spring: Rw.warstwa } }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.28)
    }
    RwOgrodzenie {
        obszar: layer
        czynne: layer.shown
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }
    Loader {
        id: content
        anchors.centerIn: parent
        active: layer.visible
        sourceComponent: layer.tresc
        scale: layer.shown ? 1 : 0.94
        Behavior on scale { PaperAnimation { spring: Rw.warstwa } }
        // Another card in place of the shown one is made afresh.
        property string shownKey: layer.klucz
        onShownKeyChanged: if (active) { active = false; active = Qt.binding(() => layer.visible) }
    }
}
