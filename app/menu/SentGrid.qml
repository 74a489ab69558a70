import QtQuick
import Plivok.Ui
import Plivok.Menu

// The inbox as a grid of tiles, newest at the top left; five rows show and the rest scrolls, with
// tiles rolling away at the edges. Arrow keys move between tiles.
GridView {
    id: grid
    property MenuModel menu: null
    signal contextMenu(Item tile, real x, real y)

    readonly property real cell: MenuLayout.tileSide + MenuLayout.tileSpacing

    // Each cell holds its spacing, so the grid is one spacing wider than its tiles.
    implicitWidth: MenuLayout.columns * cell
    width: implicitWidth
    implicitHeight: MenuLayout.gridHeight(count)
    height: implicitHeight
    cellWidth: cell
    cellHeight: cell
    clip: true
    model: menu ? menu.sent : null
    activeFocusOnTab: true
    keyNavigationEnabled: true
    currentIndex: -1
    boundsBehavior: contentHeight - MenuLayout.tileSpacing > height + 0.5 ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
    Accessible.role: Accessible.List
    Accessible.name: tx("Wysłane")
    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0

    delegate: Item {
        id: slot
        required property int index
        required property string arrivalId
        required property string name
        required property string kind
        required property string file
        required property string text
        required property string tip
        required property string badge
        width: grid.cellWidth
        height: grid.cellHeight
        // Over the later tiles, so the tip under the pointer shows whole.
        z: tile.hovering ? 1 : 0

        readonly property var roll: MenuLayout.cardRoll(MenuLayout.tileSide, grid.contentY - y,
                                                        grid.contentY - y + grid.height, Paper.reduceMotion)

        SentTile {
            id: tile
            menu: grid.menu
            arrivalId: slot.arrivalId
            name: slot.name
            kind: slot.kind
            file: slot.file
            text: slot.text
            tip: slot.tip
            badge: slot.badge
            side: MenuLayout.tileSide
            width: MenuLayout.tileSide
            height: MenuLayout.tileSide
            focus: slot.GridView.isCurrentItem
            opacity: slot.roll.opacity
            transform: [
                Scale {
                    origin.x: MenuLayout.tileSide / 2
                    origin.y: MenuLayout.tileSide / 2
                    xScale: slot.roll.scale
                    yScale: slot.roll.scale
                },
                Rotation {
                    origin.x: MenuLayout.tileSide / 2
                    origin.y: MenuLayout.tileSide / 2
                    axis { x: 1; y: 0; z: 0 }
                    angle: slot.roll.angle
                },
                Translate { y: slot.roll.dy }
            ]
            onContextMenu: (x, y) => grid.contextMenu(tile, x, y)
        }
        FocusFrame {
            target: tile
            radius_: 11
            visible: grid.activeFocus && slot.GridView.isCurrentItem
        }
    }

    Rectangle {
        parent: grid
        visible: grid.contentHeight - MenuLayout.tileSpacing > grid.height + 0.5
        // Over the last column's edge, as overlay scrollers are: the page is clipped at the tiles.
        x: grid.width - MenuLayout.tileSpacing - width - 1
        y: 2 + (grid.height - 4 - height) * (grid.contentY / Math.max(1, grid.contentHeight - grid.height))
        width: 4
        height: Math.max(16, (grid.height - 4) * grid.height / Math.max(1, grid.contentHeight))
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.3)
    }
}
