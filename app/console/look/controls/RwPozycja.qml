import QtQuick
import Plivok.Console.Look

// An entry of a list whose details open beside it: its title, a second line and a short value at the
// right end, each on one line; the open one on recessed paper inside a hairline. A click anywhere in it,
// or Space or Return while it has the keys, runs `akcja`.
Item {
    id: entry
    property string tytul
    /// A second line; none when undefined or empty.
    property var pod
    /// A short value at the right end; none when undefined or empty.
    property var prawo
    property bool wybrana: false
    property RwPaleta rw: Rw.jasne
    signal akcja

    readonly property bool maPod: pod !== undefined && pod !== null && pod !== ""
    readonly property bool maPrawo: prawo !== undefined && prawo !== null && prawo !== ""

    // The texts, 10 apart from a gap of at least 6, then 10 more to the value at the right end.
    readonly property real luka: maPrawo ? 10 + 6 + 10 + value.implicitWidth : 10 + 6

    implicitWidth: 10 + title.implicitWidth + luka + 10
    implicitHeight: 8 + texts.height + 8
    activeFocusOnTab: true
    // A key held down runs it once.
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) entry.akcja() }
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) entry.akcja() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) entry.akcja() }
    Accessible.role: Accessible.Button
    Accessible.name: tytul
    Accessible.onPressAction: entry.akcja()

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: entry.wybrana ? entry.rw.papier2 : "transparent"
        border.width: 0.5
        border.color: entry.wybrana ? entry.rw.kreska : "transparent"
    }
    Column {
        id: texts
        x: 10
        y: 8
        width: Math.max(0, entry.width - 20 - entry.luka)
        spacing: 2
        RwText {
            id: title
            objectName: "tytul"
            rw: entry.rw
            width: parent.width
            text: entry.tytul
            font.pixelSize: 14
            font.weight: Font.Medium
            maximumLineCount: 1
            elide: Text.ElideRight
            // The entry carries the title as its name.
            Accessible.ignored: true
        }
        RwText {
            rw: entry.rw
            visible: entry.maPod
            width: parent.width
            text: entry.maPod ? entry.pod : ""
            font.pixelSize: 12
            color: entry.rw.tusz3
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
    RwText {
        id: value
        objectName: "prawo"
        rw: entry.rw
        visible: entry.maPrawo
        anchors.right: parent.right
        anchors.rightMargin: 10
        // On the title's first baseline.
        y: texts.y + title.y + title.baselineOffset - baselineOffset
        text: entry.maPrawo ? entry.prawo : ""
        cyfry: true
        font.pixelSize: 12
        color: entry.rw.tusz3
    }
    RwObwodka { rw: entry.rw; zaokraglenie: 12 }
    MouseArea {
        anchors.fill: parent
        onClicked: entry.akcja()
    }
}
