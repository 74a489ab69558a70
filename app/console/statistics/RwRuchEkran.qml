import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Statistics

// The traffic screen: what passed through the relay in the chosen period. A spinner until the record
// arrives.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    RwRuchStan {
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
        readonly property real half: (width - 36) / 2

        RwNaglowek {
            rw: screen.rw
            zdanie: stan.zdanie
            pod: stan.pod
        }
        RwDzial {
            id: routes
            rw: screen.rw
            width: blocks.width
            tytul: tx("Paczki według drogi")
            readonly property real rest: width - 260 - 90 - 60 - 90 - 4 * 12
            RwWiersz {
                id: routesHead
                rw: screen.rw
                width: routes.width
                glowka: true
                Repeater {
                    model: [{ t: tx("Droga"), w: 260, r: false }, { t: tx("Przebieg"), w: routes.rest, r: false },
                            { t: tx("Paczki"), w: 90, r: true }, { t: tx("Udział"), w: 60, r: true },
                            { t: tx("Wcześniej"), w: 90, r: true }]
                    RwText {
                        required property var modelData
                        rw: screen.rw
                        width: modelData.w
                        horizontalAlignment: modelData.r ? Text.AlignRight : Text.AlignLeft
                        text: modelData.t
                        font.pixelSize: routesHead.fontSize
                        font.weight: routesHead.fontWeight
                        color: routesHead.ink
                    }
                }
            }
            Repeater {
                model: stan.drogi
                RwWiersz {
                    required property var modelData
                    rw: screen.rw
                    width: routes.width
                    RwText { rw: screen.rw; width: 260; text: modelData.nazwa; font.pixelSize: 13; elide: Text.ElideRight }
                    Item {
                        width: routes.rest
                        height: 22
                        RwKreska {
                            rw: screen.rw
                            anchors.centerIn: parent
                            width: parent.width
                            punkty: modelData.seria
                            wysokosc: 22
                        }
                    }
                    RwText {
                        rw: screen.rw; width: 90; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.paczki
                        font.pixelSize: 13
                    }
                    RwText {
                        rw: screen.rw; width: 60; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.udzial
                        font.pixelSize: 13; color: screen.rw.tusz2
                    }
                    RwText {
                        rw: screen.rw; width: 90; horizontalAlignment: Text.AlignRight; cyfry: true; text: modelData.wczesniej
                        font.pixelSize: 13; color: screen.rw.tusz3
                    }
                }
            }
        }
        Row {
            spacing: 36
            RwDzial {
                id: pickup
                rw: screen.rw
                width: blocks.half
                tytul: tx("Od nadania do odbioru")
                Item {
                    width: pickup.width
                    height: 176
                    Row {
                        id: bars
                        anchors.bottom: parent.bottom
                        width: parent.width
                        spacing: 6
                        readonly property real barWidth: stan.odbior.length > 0
                            ? (width - spacing * (stan.odbior.length - 1)) / stan.odbior.length : 0
                        Repeater {
                            model: stan.odbior
                            Column {
                                required property var modelData
                                anchors.bottom: parent.bottom
                                width: bars.barWidth
                                spacing: 6
                                RwText {
                                    rw: screen.rw
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: modelData.udzial
                                    cyfry: true
                                    font.pixelSize: 11
                                    color: screen.rw.tusz3
                                }
                                Rectangle {
                                    width: parent.width
                                    height: modelData.wysokosc
                                    radius: 3
                                    color: screen.rw.tusz
                                    opacity: modelData.mocny ? 1 : 0.45
                                }
                                Item {
                                    width: parent.width
                                    height: 26
                                    RwText {
                                        rw: screen.rw
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        text: modelData.etykieta
                                        font.pixelSize: 11
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        color: screen.rw.tusz2
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Column {
                width: blocks.half
                spacing: 26
                RwDzial {
                    id: outcomes
                    rw: screen.rw
                    width: parent.width
                    tytul: tx("Co się stało z paczkami")
                    Column {
                        width: outcomes.width
                        spacing: 12
                        Repeater {
                            model: stan.wyniki
                            Column {
                                required property var modelData
                                width: outcomes.width
                                spacing: 5
                                Item {
                                    width: parent.width
                                    height: label.height
                                    RwText { id: label; rw: screen.rw; text: modelData.nazwa; font.pixelSize: 13 }
                                    RwText {
                                        rw: screen.rw
                                        anchors.right: share.left
                                        text: modelData.wartosc
                                        cyfry: true
                                        font.pixelSize: 13
                                    }
                                    RwText {
                                        id: share
                                        rw: screen.rw
                                        anchors.right: parent.right
                                        width: 52
                                        horizontalAlignment: Text.AlignRight
                                        cyfry: true
                                        text: modelData.udzial
                                        font.pixelSize: 13
                                        color: screen.rw.tusz3
                                    }
                                }
                                RwMiarka { rw: screen.rw; width: parent.width; ile: modelData.ile; zIle: modelData.zIle }
                            }
                        }
                    }
                }
                RwDzial {
                    id: browsers
                    visible: stan.przegladarki.length > 0
                    rw: screen.rw
                    width: parent.width
                    tytul: tx("Kody: w czym otwierają odbiorcy")
                    Repeater {
                        model: stan.przegladarki
                        RwWiersz {
                            required property var modelData
                            rw: screen.rw
                            width: browsers.width
                            RwText {
                                rw: screen.rw
                                width: browsers.width - 2 * 12 - 52 - count.width
                                text: modelData.nazwa
                                font.pixelSize: 13
                                elide: Text.ElideRight
                            }
                            RwText { id: count; rw: screen.rw; text: modelData.ile; cyfry: true; font.pixelSize: 13 }
                            RwText {
                                rw: screen.rw
                                width: 52
                                horizontalAlignment: Text.AlignRight
                                cyfry: true
                                text: modelData.udzial
                                font.pixelSize: 13
                                color: screen.rw.tusz3
                            }
                        }
                    }
                }
            }
        }
        Row {
            spacing: 36
            RwDzial {
                rw: screen.rw
                width: blocks.half
                tytul: tx("Aktywne urządzenia")
                Row {
                    spacing: 28
                    Repeater {
                        model: stan.urzadzenia
                        Column {
                            required property var modelData
                            spacing: 2
                            RwText {
                                rw: screen.rw
                                text: modelData.wartosc
                                cyfry: true
                                font.pixelSize: 30
                                font.weight: Font.DemiBold
                                font.letterSpacing: -1.05
                            }
                            RwEtyk { rw: screen.rw; tekst: modelData.etykieta }
                        }
                    }
                }
            }
            RwDzial {
                id: accounts
                rw: screen.rw
                width: blocks.half
                tytul: tx("Nowe konta")
                prawo: Component {
                    RwDrobny { rw: screen.rw; tekst: stan.konta; alarm: stan.kontaAlarm }
                }
                RwWykres {
                    rw: screen.rw
                    width: accounts.width
                    teraz: stan.kontaSeria
                    cienie: []
                    wysokosc: 110
                    format: function (value) { return Rw.autoNumber(value) }
                    pole: true
                    osie: true
                    dni: stan.dni
                }
            }
        }
    }
}
