import QtQuick
import Plivok.Ui
import Plivok.Console.Look

// Gauges at their edges and parcel cards in each of their looks, on a raised card.
Rectangle {
    id: desk
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne
    function words(pl, en) { return Texts.language === "en" ? en : pl }

    implicitWidth: 560
    implicitHeight: 660
    color: rw.papier2

    RwKartka {
        rw: desk.rw
        x: 40
        y: 30
        width: 480
        height: 560
        Column {
            width: parent.width
            spacing: 14
            Repeater {
                model: [[30, 100, 80], [95, 100, 80], [150, 100, 80], [40, 100, 500], [40, 100, undefined], [5, 0, 3]]
                Column {
                    required property var modelData
                    width: parent.width
                    spacing: 4
                    RwDrobny {
                        rw: desk.rw
                        tekst: Rw.number(modelData[0], 0) + " / " + Rw.number(modelData[1], 0) + " · "
                               + Rw.gaugeLabel(modelData[0], modelData[1])
                    }
                    RwMiarka { rw: desk.rw; width: parent.width; ile: modelData[0]; zIle: modelData[1]; prog: modelData[2] }
                }
            }
            Item { width: 1; height: 6 }
            Flow {
                width: parent.width
                spacing: 12
                RwPaczkaKarta { rw: desk.rw; duza: true; p: ({waga: 15400000, wgrane: 9000000, rzeczy: 3, droga: "contact", wiek: 5400, stan: "wgrywa", magazyn: "s3"}) }
                RwPaczkaKarta { rw: desk.rw; duza: true; p: ({waga: 999.6, rzeczy: 1, droga: "www", wiek: 40, magazyn: "dysk"}) }
                RwPaczkaKarta { rw: desk.rw; p: ({waga: 2500000000000, wgrane: 2500000000000, rzeczy: 22, droga: "kod", wiek: 259200, stan: "wgrywa"}) }
                RwPaczkaKarta { rw: desk.rw; p: ({waga: 1500, rzeczy: 5, droga: "invite", wiek: 90, stan: "wgrywa"}); stopka: desk.words("czeka", "waiting") }
            }
        }
    }
}
