import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Statistics

// The live screen: what the relay does right now. A spinner until the live record arrives.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    RwTerazStan {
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
        }
        RwStol {
            rw: screen.rw
            width: blocks.width
            t: stan.stol
        }
        RwMiejsce {
            rw: screen.rw
            width: blocks.width
            m: stan.miejsce
        }
        RwDzial {
            id: rates
            rw: screen.rw
            width: blocks.width
            tytul: stan.tytulRuchu
            prawo: Component {
                RwLegenda { rw: screen.rw; okres: stan.okres }
            }
            Row {
                id: tiles
                spacing: 26
                readonly property real tileWidth: (rates.width - 5 * spacing) / 6
                readonly property var kafle: stan.kafle
                // Counted, so that a refresh keeps the tiles and their charts and only hands them new values.
                Repeater {
                    model: tiles.kafle.length
                    Column {
                        required property int index
                        readonly property var modelData: tiles.kafle[index] || ({})
                        width: tiles.tileWidth
                        spacing: 4
                        RwEtyk { rw: screen.rw; tekst: modelData.tytul; width: parent.width; elide: Text.ElideRight }
                        RwWartosc { rw: screen.rw; tekst: modelData.wartosc }
                        Item { width: 1; height: 2 }
                        RwWykres {
                            rw: screen.rw
                            width: parent.width
                            teraz: modelData.teraz
                            cienie: modelData.cienie
                            wysokosc: 46
                            format: function (value) { return Rw.autoNumber(value) }
                            pole: true
                            osie: false
                        }
                    }
                }
            }
        }
        RwDzial {
            id: events
            rw: screen.rw
            width: blocks.width
            tytul: tx("Na bieżąco")
            Repeater {
                model: stan.wpisy
                RwWiersz {
                    required property var modelData
                    rw: screen.rw
                    width: events.width
                    RwText {
                        rw: screen.rw
                        width: 72
                        text: modelData.czas
                        cyfry: true
                        color: screen.rw.tusz3
                        font.pixelSize: 13
                    }
                    RwText {
                        rw: screen.rw
                        width: events.width - 72 - 12
                        text: modelData.tekst
                        font.pixelSize: 13
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            Item {
                visible: stan.wpisy.length === 0
                width: events.width
                height: visible ? empty.height + 16 : 0
                RwDrobny {
                    id: empty
                    rw: screen.rw
                    anchors.centerIn: parent
                    tekst: tx("Jeszcze nic się nie wydarzyło.")
                }
            }
        }
    }
}
