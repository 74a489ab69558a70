import QtQuick
import Plivok.Console

// The working panel: the sidebar, the header and the chosen screen.
Item {
    id: panel
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    RwBok {
        id: side
        x: 8
        y: 8
        width: 248 - 16
        height: panel.height - 16
        reruvu: panel.reruvu
        rw: panel.rw
    }
}
