import QtQuick
import Plivok.Console

// A fan of parcel cards, overlapping and slightly tilted, every second one a little lower.
Item {
    id: fan
    // Only its geometry rules; it follows no model.
    RwTerazStan { id: rules }
    property RwPaleta rw: Rw.jasne
    property var paczki: []
    property real szer: 92

    readonly property var layout: rules.wachlarz(paczki.length, szer)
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
            rotation: rules.nachylenie(index)
            antialiasing: true
        }
    }
}
