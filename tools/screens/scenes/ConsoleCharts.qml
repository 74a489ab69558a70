import QtQuick
import Plivok.Ui
import Plivok.Console.Look

// Period charts: a day with its shadows, a gap and a threshold; days; the popover's bare chart; an empty
// chart; and sparklines.
Rectangle {
    id: desk
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne
    function words(pl, en) { return Texts.language === "en" ? en : pl }

    // A sample day from 29 December 2025, 09:00 UTC, every half hour.
    readonly property real start: 1766998800
    function series(shift, scale, gapAt) {
        const rows = []
        for (let i = 0; i <= 48; ++i) {
            const value = scale * (20 + 12 * Math.sin((i + shift) / 5) + 6 * Math.sin((i + shift) / 1.7))
            rows.push([start + i * 1800, i === gapAt || i === gapAt + 1 ? null : value])
        }
        return rows
    }
    function days() {
        const rows = []
        for (let i = 0; i < 30; ++i)
            rows.push([start - (29 - i) * 86400, 400 + 150 * Math.sin(i / 3)])
        return rows
    }

    implicitWidth: 720
    implicitHeight: content.implicitHeight + 48
    color: rw.papier

    Column {
        id: content
        x: 24
        y: 24
        width: desk.width - 48
        spacing: 16

        RwDzial {
            rw: desk.rw
            width: parent.width
            tytul: desk.words("Wysłane paczki, ", "Parcels sent, ") + Rw.periodName("24h")
            prawo: Component { RwLegenda { rw: desk.rw; okres: "24h" } }
            RwWykres {
                rw: desk.rw
                width: parent.width
                wysokosc: 200
                teraz: desk.series(0, 1, 20)
                cienie: [desk.series(3, 0.9, -5), desk.series(7, 0.8, -5)]
                prog: 50
                pole: true
            }
        }
        RwDzial {
            rw: desk.rw
            width: parent.width
            tytul: desk.words("Miejsce, ", "Space, ") + Rw.periodName("30d")
            prawo: Component { RwLegenda { rw: desk.rw; okres: "30d" } }
            RwWykres {
                rw: desk.rw
                width: parent.width
                wysokosc: 140
                teraz: desk.days()
                dni: true
                format: function (value) { return Rw.bytes(value * 1e9) }
            }
        }
        Row {
            spacing: 24
            Column {
                spacing: 6
                RwEtyk { rw: desk.rw; tekst: desk.words("Bez osi", "Without axes") }
                RwWykres { rw: desk.rw; width: 200; wysokosc: 60; teraz: desk.series(2, 1, 30); osie: false; pole: true }
            }
            Column {
                spacing: 6
                RwEtyk { rw: desk.rw; tekst: desk.words("Pusty", "Empty") }
                RwWykres { rw: desk.rw; width: 200; wysokosc: 90; teraz: []; cienie: [] }
            }
            Column {
                spacing: 6
                RwEtyk { rw: desk.rw; tekst: desk.words("Próg nad wartościami", "Threshold above the values") }
                RwWykres { rw: desk.rw; width: 200; wysokosc: 90; teraz: desk.series(0, 0.4, -5); prog: 50 }
            }
        }
        Row {
            spacing: 24
            Repeater {
                model: [[0, 1], [4, 0.5], [9, 2]]
                Row {
                    required property var modelData
                    spacing: 8
                    RwDrobny { rw: desk.rw; anchors.verticalCenter: parent.verticalCenter; tekst: "p95" }
                    RwKreska { rw: desk.rw; width: 120; punkty: desk.series(modelData[0], modelData[1], 10) }
                }
            }
        }
    }
}
