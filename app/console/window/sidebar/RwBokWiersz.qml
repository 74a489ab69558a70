import QtQuick
import Plivok.Console.Look
import Plivok.Ui

// One screen in the sidebar: its symbol, its title and its badge, inverted while it is chosen.
Item {
    id: row
    property RwPaleta rw: Rw.jasne
    /// {ekran, tytul, ikona, wybrany, odznaka, wyrozniona}
    property var wiersz: ({})
    signal clicked

    readonly property bool wybrany: wiersz.wybrany === true
    readonly property bool wyrozniona: wiersz.wyrozniona === true

    height: 32
    activeFocusOnTab: true
    // A key held down clicks once.
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) row.clicked() }
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) row.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) row.clicked() }
    Accessible.role: Accessible.Button
    Accessible.name: wiersz.tytul || ""
    Accessible.selected: wybrany
    Accessible.onPressAction: row.clicked()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.wybrany ? row.rw.tusz : "transparent"
    }
    // Outside the row's fill, so that it shows on the chosen row as on the others; over the rows beside it.
    z: activeFocus ? 1 : 0
    RwObwodka { rw: row.rw; zaokraglenie: 11 }
    Symbol {
        x: 10 + (18 - width) / 2
        anchors.verticalCenter: parent.verticalCenter
        name: row.wiersz.ikona || ""
        size: 14
        weight: Font.Medium
        color: row.wybrany ? row.rw.papier : row.rw.tusz2
    }
    RwText {
        id: title
        rw: row.rw
        x: 10 + 18 + 10
        // A title shrunk to fit stays on the row's middle.
        height: row.height
        verticalAlignment: Text.AlignVCenter
        // Items stand 10 apart, with at least 4 free between the title and the badge.
        width: Math.max(0, (badge.visible ? badge.x - 10 - 4 - 10 : row.width - 10 - 10 - 4) - x)
        text: row.wiersz.tytul || ""
        color: row.wybrany ? row.rw.papier : row.rw.tusz
        font.pixelSize: 14
        font.weight: row.wybrany ? Font.DemiBold : Font.Medium
        font.letterSpacing: -0.14
        maximumLineCount: 1
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
        elide: Text.ElideRight
        // The row carries the title as its name.
        Accessible.ignored: true
    }
    Rectangle {
        id: badge
        visible: (row.wiersz.odznaka || "") !== ""
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: count.implicitWidth + (row.wyrozniona ? 14 : 0)
        height: count.implicitHeight + (row.wyrozniona ? 6 : 0)
        radius: height / 2
        color: !row.wyrozniona ? "transparent" : row.wybrany ? row.rw.papier : row.rw.tusz
        RwText {
            id: count
            rw: row.rw
            anchors.centerIn: parent
            text: row.wiersz.odznaka || ""
            font.pixelSize: 12
            font.weight: Font.Medium
            color: row.wyrozniona ? (row.wybrany ? row.rw.tusz : row.rw.papier)
                                  : (row.wybrany ? Qt.rgba(row.rw.papier.r, row.rw.papier.g, row.rw.papier.b, 0.7)
                                                 : row.rw.tusz3)
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.clicked()
    }
}
