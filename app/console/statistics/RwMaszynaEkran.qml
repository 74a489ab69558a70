import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Statistics
import Plivok.Ui

// The machine screen: how the server that runs the relay is doing. A spinner until the record arrives.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    RwMaszynaStan {
        id: stan
        reruvu: screen.reruvu
    }

    width: parent ? parent.width : 1000
    implicitHeight: stan.gotowy ? blocks.implicitHeight : waiting.implicitHeight
    height: implicitHeight

    RwCzeka {
        id: waiting
        rw: screen.rw
        visible: !stan.gotowy
        width: screen.width
    }
    Column {
        id: blocks
        visible: stan.gotowy
        width: screen.width
        spacing: 28

        RwNaglowek {
            rw: screen.rw
            zdanie: stan.zdanie
            pod: stan.pod
            alarm: stan.alarm
        }
        RwDzial {
            id: load
            rw: screen.rw
            width: blocks.width
            tytul: stan.tytulObciazenia
            prawo: Component {
                RwLegenda { rw: screen.rw; okres: stan.okres }
            }
            Grid {
                id: loadTiles
                columns: 2
                columnSpacing: 32
                rowSpacing: 22
                readonly property var kafle: stan.kafle
                // Counted, so that a refresh keeps the tiles and their charts and only hands them new values.
                Repeater {
                    model: loadTiles.kafle.length
                    Column {
                        required property int index
                        readonly property var modelData: loadTiles.kafle[index] || ({})
                        width: (load.width - 32) / 2
                        spacing: 4
                        RwEtyk { rw: screen.rw; tekst: modelData.tytul }
                        RwWartosc { rw: screen.rw; tekst: modelData.wartosc }
                        // The chart keeps 4 more of space above it than the lines above keep.
                        Item {
                            width: parent.width
                            height: chart.height + 4
                            RwWykres {
                                id: chart
                                y: 4
                                rw: screen.rw
                                width: parent.width
                                teraz: modelData.teraz
                                cienie: modelData.cienie
                                wysokosc: 110
                                format: function (value) { return stan.osi(modelData.os, value) }
                                prog: modelData.prog
                                pole: true
                                osie: true
                                dni: stan.dni
                            }
                        }
                    }
                }
            }
        }
        RwDzial {
            id: routes
            rw: screen.rw
            width: blocks.width
            tytul: tx("Drogi API")
            readonly property real rest: width - 80 - 4 * 70 - 16 - 160 - 6 * 12
            readonly property var drogi: stan.drogi
            readonly property var heads: [{ t: tx("Droga"), w: rest, r: true }, { t: tx("na minutę"), w: 80 },
                                          { t: "p50", w: 70 }, { t: "p95", w: 70 }, { t: "p99", w: 70 },
                                          { t: tx("błędy"), w: 70 }]
            RwWiersz {
                id: routesHead
                rw: screen.rw
                width: routes.width
                glowka: true
                Repeater {
                    model: routes.heads
                    RwText {
                        required property var modelData
                        rw: screen.rw
                        width: modelData.w
                        horizontalAlignment: modelData.r ? Text.AlignLeft : Text.AlignRight
                        text: modelData.t
                        font.pixelSize: routesHead.fontSize
                        font.weight: routesHead.fontWeight
                        color: routesHead.ink
                    }
                }
                RwText {
                    rw: screen.rw
                    leftPadding: 16
                    width: 176
                    text: tx("p95 w czasie")
                    font.pixelSize: routesHead.fontSize
                    font.weight: routesHead.fontWeight
                    color: routesHead.ink
                }
            }
            Repeater {
                model: routes.drogi.length
                RwWiersz {
                    required property int index
                    readonly property var modelData: routes.drogi[index] || ({})
                    rw: screen.rw
                    width: routes.width
                    RwText {
                        rw: screen.rw
                        width: routes.rest
                        text: modelData.droga
                        font.family: Paper.monoFamily
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    RwText { rw: screen.rw; width: 80; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.naMin; font.pixelSize: 13 }
                    RwText {
                        rw: screen.rw; width: 70; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.p50
                        font.pixelSize: 13; color: screen.rw.tusz2
                    }
                    RwText { rw: screen.rw; width: 70; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.p95; font.pixelSize: 13 }
                    RwText {
                        rw: screen.rw; width: 70; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.p99
                        font.pixelSize: 13; color: screen.rw.tusz2
                    }
                    RwText {
                        rw: screen.rw; width: 70; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.bledy
                        font.pixelSize: 13; color: modelData.bledyAlarm ? screen.rw.alarm : screen.rw.tusz3
                    }
                    Item {
                        width: 176
                        height: 22
                        RwKreska { rw: screen.rw; x: 16; width: 160; punkty: modelData.seria; wysokosc: 22 }
                    }
                }
            }
            Item {
                visible: routes.drogi.length === 0
                width: routes.width
                height: visible ? noRoutes.height + 20 : 0
                RwDrobny { id: noRoutes; rw: screen.rw; y: 10; tekst: tx("Brak zapytań w tym okresie.") }
            }
        }
        Row {
            spacing: 36
            RwDzial {
                id: services
                rw: screen.rw
                width: blocks.width - 36 - 340
                tytul: tx("Usługi")
                readonly property real rest: width - 150 - 90 - 70 - 80 - 4 * 12
                RwWiersz {
                    id: servicesHead
                    rw: screen.rw
                    width: services.width
                    glowka: true
                    Repeater {
                        model: [{ t: tx("Usługa"), w: 150, l: true }, { t: tx("Co robi"), w: services.rest, l: true },
                                { t: tx("Działa od"), w: 90 }, { t: tx("Restarty"), w: 70 }, { t: tx("Pamięć"), w: 80 }]
                        RwText {
                            required property var modelData
                            rw: screen.rw
                            width: modelData.w
                            horizontalAlignment: modelData.l ? Text.AlignLeft : Text.AlignRight
                            text: modelData.t
                            font.pixelSize: servicesHead.fontSize
                            font.weight: servicesHead.fontWeight
                            color: servicesHead.ink
                        }
                    }
                }
                Repeater {
                    model: stan.uslugi
                    RwWiersz {
                        required property var modelData
                        rw: screen.rw
                        width: services.width
                        RwText {
                            rw: screen.rw; width: 150; text: modelData.nazwa; font.family: Paper.monoFamily
                            font.pixelSize: 13; elide: Text.ElideRight
                        }
                        RwText {
                            rw: screen.rw; width: services.rest; text: modelData.opis; font.pixelSize: 13
                            color: screen.rw.tusz2; elide: Text.ElideRight; maximumLineCount: 1
                        }
                        RwText {
                            rw: screen.rw; width: 90; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.od
                            font.pixelSize: 13; color: modelData.odAlarm ? screen.rw.alarm : screen.rw.tusz
                        }
                        RwText {
                            rw: screen.rw; width: 70; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.restarty
                            font.pixelSize: 13; color: modelData.restartyMocne ? screen.rw.tusz : screen.rw.tusz3
                        }
                        RwText { rw: screen.rw; width: 80; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.pamiec; font.pixelSize: 13 }
                    }
                }
                Item {
                    visible: stan.uslugi.length === 0
                    width: services.width
                    height: visible ? noServices.height + 20 : 0
                    RwDrobny { id: noServices; rw: screen.rw; y: 10; tekst: tx("Ten serwer nie ma systemd.") }
                }
            }
            RwDzial {
                id: deadlines
                rw: screen.rw
                width: 340
                tytul: tx("Terminy")
                RwWiersz {
                    rw: screen.rw
                    width: deadlines.width
                    RwText {
                        id: certLabel
                        rw: screen.rw
                        text: tx("Certyfikat HTTPS")
                        font.pixelSize: 13
                    }
                    RwText {
                        rw: screen.rw
                        width: deadlines.width - certLabel.width - 12
                        horizontalAlignment: Text.AlignRight
                        cyfry: true
                        text: stan.certyfikat
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        color: stan.certyfikatAlarm ? screen.rw.alarm : stan.certyfikatBrak
                               ? screen.rw.tusz3 : screen.rw.tusz2
                    }
                }
            }
        }
    }
}
