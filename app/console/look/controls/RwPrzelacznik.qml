import QtQuick
import Plivok.Console.Look

// A segmented switch: one segment per entry, with its count where it has one.
Rectangle {
    id: bar
    property RwPaleta rw: Rw.jasne
    /// [{id, tytul, ile (optional)}, …]
    property var pozycje: []
    property string wybrana
    signal wybierz(string id)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 30
    radius: 9
    color: rw.papier2
    border.width: 0.5
    border.color: rw.kreska

    Row {
        id: row
        x: 2
        y: 2
        spacing: 2
        Repeater {
            model: bar.pozycje
            Item {
                id: segment
                required property var modelData
                readonly property bool chosen: modelData.id === bar.wybrana
                objectName: "segment-" + modelData.id
                width: face.implicitWidth + 22
                height: 26
                // Each segment takes the keys as a button does.
                activeFocusOnTab: true
                // A key held down asks once.
                Keys.onSpacePressed: event => { if (!event.isAutoRepeat) bar.wybierz(modelData.id) }
                Keys.onReturnPressed: event => { if (!event.isAutoRepeat) bar.wybierz(modelData.id) }
                Keys.onEnterPressed: event => { if (!event.isAutoRepeat) bar.wybierz(modelData.id) }
                Accessible.role: Accessible.Button
                Accessible.name: modelData.tytul
                Accessible.checked: chosen
                Accessible.onPressAction: bar.wybierz(modelData.id)
                RwCien {
                    anchors.fill: parent
                    blur: 1
                    dy: 1
                    radius: 7
                    visible: segment.chosen
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 7
                    color: segment.chosen ? bar.rw.papier : "transparent"
                }
                Row {
                    id: face
                    anchors.centerIn: parent
                    spacing: 6
                    RwText {
                        rw: bar.rw
                        text: segment.modelData.tytul
                        font.pixelSize: 13
                        font.weight: segment.chosen ? Font.DemiBold : Font.Medium
                        color: segment.chosen ? bar.rw.tusz : bar.rw.tusz2
                        // The segment carries the title as its name.
                        Accessible.ignored: true
                    }
                    RwText {
                        rw: bar.rw
                        visible: segment.modelData.ile !== undefined && segment.modelData.ile !== null
                        text: visible ? Rw.number(segment.modelData.ile, 0) : ""
                        cyfry: true
                        font.pixelSize: 13
                        color: bar.rw.tusz3
                    }
                }
                RwObwodka { rw: bar.rw; zaokraglenie: 10 }
                MouseArea {
                    anchors.fill: parent
                    onClicked: bar.wybierz(segment.modelData.id)
                }
            }
        }
    }
}
