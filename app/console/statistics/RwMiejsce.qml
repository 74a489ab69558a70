import QtQuick
import Plivok.Console.Look

// The storage panel: the object-storage container when there is one, the server's disk and the shared
// limit for other people's parcels, each a gauge under a line of how much of how much.
Row {
    id: panel
    property RwPaleta rw: Rw.jasne
    /// RwTerazStan.miejsce
    property var m: []

    spacing: 36
    width: parent ? parent.width : 900
    readonly property real sectionWidth: m.length > 0 ? (width - spacing * (m.length - 1)) / m.length : width

    Repeater {
        model: panel.m
        RwDzial {
            id: section
            required property var modelData
            rw: panel.rw
            width: panel.sectionWidth
            tytul: modelData.tytul
            Column {
                width: section.width
                spacing: section.modelData.odstep
                Repeater {
                    model: section.modelData.wiersze
                    Loader {
                        required property var modelData
                        width: section.width
                        readonly property var line: modelData
                        sourceComponent: modelData.rodzaj === "miarka" ? gauge
                                         : modelData.rodzaj === "etyk" ? caption : smallPrint
                    }
                }
            }
        }
    }
    Component {
        id: gauge
        Column {
            id: row
            readonly property var line: parent ? parent.line : ({})
            spacing: 7
            HoverHandler { id: hover }
            Accessible.description: row.line.pomoc || ""
            Item {
                width: row.width
                height: Math.max(title.height, value.height)
                RwText {
                    id: title
                    rw: panel.rw
                    width: Math.min(implicitWidth, parent.width - 4 - Math.min(value.implicitWidth, parent.width / 2))
                    text: row.line.tekst
                    // Thirteen and a half, rounded up as the console's half sizes are.
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                }
                RwText {
                    id: value
                    objectName: "wartosc"
                    rw: panel.rw
                    cyfry: true
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width - title.width - 4)
                    text: row.line.wartosc
                    font.pixelSize: 14
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 11
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: row.line.alarm ? panel.rw.alarm : panel.rw.tusz
                }
            }
            RwMiarka {
                rw: panel.rw
                width: row.width
                ile: row.line.ile
                zIle: row.line.zIle
                prog: row.line.prog
            }
            // The help tag, under the pointer's row while it rests there.
            Item {
                width: row.width
                height: 0
                z: 10
                Rectangle {
                    visible: hover.hovered && (row.line.pomoc || "") !== ""
                    y: 6
                    width: Math.min(row.width, tip.implicitWidth + 16)
                    height: tip.height + 10
                    radius: 6
                    color: panel.rw.papier
                    border.width: 0.5
                    border.color: panel.rw.kreska
                    RwDrobny {
                        id: tip
                        rw: panel.rw
                        x: 8
                        y: 5
                        width: Math.min(row.width - 16, implicitWidth)
                        wrapMode: Text.Wrap
                        tekst: row.line.pomoc || ""
                    }
                }
            }
        }
    }
    Component {
        id: caption
        RwEtyk {
            rw: panel.rw
            width: parent ? parent.width : 0
            tekst: parent ? parent.line.tekst : ""
            wrapMode: Text.Wrap
        }
    }
    Component {
        id: smallPrint
        RwDrobny {
            rw: panel.rw
            width: parent ? parent.width : 0
            tekst: parent ? parent.line.tekst : ""
            alarm: parent ? parent.line.alarm : false
            wrapMode: Text.Wrap
        }
    }
}
