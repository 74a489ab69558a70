import QtQuick
import Plivok.Ui
import Plivok.Menu

// The coding sessions started from the phone, newest first: as tall as its rows up to 400 points,
// scrolling beyond.
CappedScroll {
    id: list
    property MenuModel menu: null
    signal contextMenu(Item row, real x, real y, string sessionId)

    maxHeight: 400
    width: 292
    Accessible.role: Accessible.List
    Accessible.name: tx("Sesje")

    Column {
        width: list.width
        spacing: 2
        // The rows below one that leaves close up on the menu's spring.
        move: Transition {
            PaperAnimation { property: "y"; spring: Paper.menuSpring }
        }

        Repeater {
            model: list.menu ? list.menu.sessions : null

            SessionRow {
                id: sessionRow
                required property var model
                width: list.width
                menu: list.menu
                sessionId: model.sessionId
                title: model.name
                detail: model.detail
                rowState: model.rowState
                stateWord: model.stateWord
                prompt: model.prompt
                picture: model.picture
                onContextMenu: (x, y) => list.contextMenu(sessionRow, x, y, sessionRow.sessionId)
            }
        }
    }
}
