import QtQuick
import Plivok.Console.Look

// A fan of parcel cards, overlapping and slightly tilted, every second one a little lower.
Item {
    id: fan
    property RwPaleta rw: Rw.jasne
    property var paczki: []
    property real szer: 92

    readonly property var layout: Rw.wachlarz(paczki.length, szer)
    width: layout.szerokosc
    height: 150
    Accessible.role: Accessible.List

    Repeater {
        model: fan.paczki
        RwPaczkaKarta {
            required property var modelData
            required property int index
            rw: fan.rw
            p: modelData
            x: index * fan.layout.krok
            y: index % 2 === 0 ? 8 : 0
            z: index
            rotation: Rw.nachylenie(index)
            antialiasing: true
        }
    }
}
