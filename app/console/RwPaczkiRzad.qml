import QtQuick
import Plivok.Console

// Parcel cards side by side within `szer`, overlapping when they do not fit, each slightly turned.
Item {
    id: fan
    property RwPaleta rw: Rw.jasne
    property var paczki: []
    property real szer: 330

    readonly property real card: 88
    readonly property real step: paczki.length > 1 ? Math.min(card + 8, (szer - card) / (paczki.length - 1)) : 0
    implicitWidth: paczki.length > 0 ? card + step * (paczki.length - 1) : 0
    implicitHeight: 140

    Repeater {
        model: fan.paczki
        RwPaczkaKarta {
            required property var modelData
            required property int index
            rw: fan.rw
            p: modelData
            x: index * fan.step
            y: index % 2 === 0 ? 6 : 0
            z: index
            rotation: (index - (fan.paczki.length - 1) / 2) * 2.5
            antialiasing: true
        }
    }
}
