import QtQuick
import Plivok.Ui
import Plivok.Menu

// The block cursor after "Pracuje". Every cursor reads its phase from the same clock, so all of them
// blink together; with reduced motion it stays lit.
Rectangle {
    id: cursor
    property MenuModel menu: null
    property var now: menu ? menu.cursor(Paper.reduceMotion) : ({ lit: true, changesIn: 0 })

    implicitWidth: 6
    implicitHeight: 11
    radius: 1
    opacity: now.lit ? 1 : 0
    Accessible.ignored: true

    Timer {
        running: cursor.visible && cursor.menu !== null && cursor.now.changesIn > 0
        interval: Math.max(1, cursor.now.changesIn)
        onTriggered: cursor.now = cursor.menu.cursor(Paper.reduceMotion)
    }
}
