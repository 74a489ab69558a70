import QtQuick
import Plivok.Console.Look
import Plivok.Console.Statistics

// The parcels in flight, seen from above: being uploaded, waiting for pickup, being downloaded, and
// picked up today.
Item {
    id: table
    property RwPaleta rw: Rw.jasne
    /// RwTerazStan.stol
    property var t: ({})

    readonly property real inner: width - 44
    width: parent ? parent.width : 900
    height: 262

    Rectangle {
        anchors.fill: parent
        radius: 22
        color: table.rw.papier2
        border.width: 0.5
        border.color: table.rw.kreska
    }
    Row {
        x: 22
        y: 22
        height: table.height - 44

        Column {
            id: first
            width: RwStolUklad.kolumna(0, table.inner)
            height: parent.height
            Row {
                id: firstHead
                spacing: 6
                RwText {
                    rw: table.rw
                    text: tx("Wgrywa się")
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: table.rw.tusz2
                }
                RwText {
                    rw: table.rw
                    text: table.t.ileWgrywa || "0"
                    cyfry: true
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Item { width: 1; height: Math.max(0, (first.height - firstHead.height - upFan.height) / 2) }
            RwWachlarz {
                id: upFan
                rw: table.rw
                paczki: table.t.wgrywa || []
                szer: 0.36 * table.inner - 16
            }
        }
        Column {
            id: second
            width: RwStolUklad.kolumna(1, table.inner)
            height: parent.height
            RwText {
                id: secondHead
                rw: table.rw
                text: tx("Czeka na odbiór")
                font.pixelSize: 13
                font.weight: Font.Medium
                color: table.rw.tusz2
            }
            Item { width: 1; height: Math.max(0, (second.height - secondHead.height - waiting.height) / 2) }
            Row {
                id: waiting
                spacing: 18
                RwTalia {
                    visible: table.t.czekaTalia !== undefined
                    rw: table.rw
                    liczba: visible ? table.t.czekaTalia.liczba : ""
                    podpis: visible ? table.t.czekaTalia.podpis : ""
                    stopka: visible ? table.t.czekaTalia.stopka : undefined
                    ile: visible ? table.t.czekaTalia.ile : 0
                }
                RwWachlarz {
                    rw: table.rw
                    paczki: table.t.czeka || []
                    szer: 0.28 * table.inner - 130
                }
            }
        }
        Repeater {
            model: [{ tytul: tx("Przez serwer"), talia: table.t.pobrania, share: 2 },
                    { tytul: tx("Odebrane dziś"), talia: table.t.odebrane, share: 3 }]
            Column {
                id: column
                required property var modelData
                width: RwStolUklad.kolumna(modelData.share, table.inner)
                height: table.height - 44
                RwText {
                    id: head
                    rw: table.rw
                    text: column.modelData.tytul
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: table.rw.tusz2
                }
                Item { width: 1; height: Math.max(0, (column.height - head.height - body.height) / 2) }
                RwTalia {
                    id: body
                    rw: table.rw
                    liczba: column.modelData.talia ? column.modelData.talia.liczba : ""
                    podpis: column.modelData.talia ? column.modelData.talia.podpis : ""
                    stopka: column.modelData.talia ? column.modelData.talia.stopka : undefined
                    ile: column.modelData.talia ? column.modelData.talia.ile : 0
                }
            }
        }
    }
}
