import QtQuick
import Plivok.Ui
import Plivok.Menu

// A control that also answers the keyboard: Tab reaches it, Return or Space presses it.
FocusScope {
    id: key
    property string name
    property real ringRadius: 8
    signal pressed

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.focusable: true
    Accessible.onPressAction: key.pressed()
    Keys.onReturnPressed: key.pressed()
    Keys.onEnterPressed: key.pressed()
    Keys.onSpacePressed: key.pressed()

    FocusFrame {
        target: key
        radius_: key.ringRadius
    }
}
