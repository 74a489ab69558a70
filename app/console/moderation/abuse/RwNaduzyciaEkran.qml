import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Ui

// The abuse guards screen: what the guards turn away and hold, the blocks set by hand, the server's
// capacity and its thresholds. Every action only prepares a command card.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    /// The screen's state, for those who open its form from outside.
    readonly property alias stan: stan

    /// Opens the editor of the threshold with this key, where the operator may change it.
    function zmienProg(klucz) {
        for (let i = 0; i < thresholdRows.count; ++i) {
            const row = thresholdRows.itemAt(i)
            if (row && row.row.klucz === klucz && row.editor)
                row.editor.stan.zmien()
        }
    }

    RwNaduzyciaStan {
        id: stan
        reruvu: screen.reruvu
        onBlokujeChanged: if (blokuje) Qt.callLater(() => address.input.forceActiveFocus())
    }

    width: parent ? parent.width : 1000
    implicitHeight: stan.gotowy ? body.height : waiting.implicitHeight
    height: implicitHeight

    RwCzeka {
        id: waiting
        rw: screen.rw
        visible: !stan.gotowy
        width: screen.width
    }
    Column {
        id: body
        visible: stan.gotowy
        width: screen.width
        spacing: 28

        RwNaglowek {
            rw: screen.rw
            zdanie: stan.zdanie
            pod: stan.pod
            alarm: stan.wstrzymane
        }
        RwDzial {
            id: guards
            rw: screen.rw
            width: body.width
            tytul: tx("Strażnicy")
            readonly property real rest: width - 170 - 110 - 100 - 100 - 4 * 12
            RwWiersz {
                rw: screen.rw
                width: guards.width
                glowka: true
                Repeater {
                    model: [{ t: tx("Co pilnują"), w: guards.rest }, { t: tx("Limit"), w: 170 },
                            { t: tx("Blokada"), w: 110 }, { t: tx("Odbite w 1 h"), w: 100, r: true },
                            { t: tx("Zablokowane"), w: 100, r: true }]
                    RwText {
                        required property var modelData
                        rw: screen.rw
                        width: modelData.w
                        horizontalAlignment: modelData.r ? Text.AlignRight : Text.AlignLeft
                        text: modelData.t
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: screen.rw.tusz3
                        elide: Text.ElideRight
                    }
                }
            }
            Repeater {
                model: stan.straznicyWiersze
                RwWiersz {
                    id: guard
                    required property var modelData
                    rw: screen.rw
                    width: guards.width
                    RwText {
                        rw: screen.rw; width: guards.rest; text: guard.modelData.tytul; font.pixelSize: 13
                        elide: Text.ElideRight
                    }
                    RwText {
                        rw: screen.rw; width: 170; text: guard.modelData.limit; font.pixelSize: 13
                        color: screen.rw.tusz2; elide: Text.ElideRight
                    }
                    RwText {
                        rw: screen.rw; width: 110; text: guard.modelData.blokada; font.pixelSize: 13
                        color: screen.rw.tusz2; elide: Text.ElideRight
                    }
                    RwText {
                        rw: screen.rw; width: 100; horizontalAlignment: Text.AlignRight; cyfry: true
                        text: guard.modelData.odbite; font.pixelSize: 13
                        color: guard.modelData.odbiteJest ? screen.rw.tusz : screen.rw.tusz3
                    }
                    RwText {
                        rw: screen.rw; width: 100; horizontalAlignment: Text.AlignRight; cyfry: true
                        text: guard.modelData.zablokowane; font.pixelSize: 13
                        color: guard.modelData.zablokowaneJest ? screen.rw.tusz : screen.rw.tusz3
                    }
                }
            }
        }
        Row {
            id: columns
            width: body.width
            spacing: 36
            readonly property real half: (width - spacing) / 2

            Column {
                id: left
                width: columns.half
                spacing: 28

                RwDzial {
                    id: manual
                    visible: stan.blokadyJest
                    rw: screen.rw
                    width: left.width
                    tytul: tx("Zablokowane ręcznie")
                    Repeater {
                        model: stan.blokadyWiersze
                        RwWiersz {
                            id: block
                            required property var modelData
                            rw: screen.rw
                            width: manual.width
                            implicitHeight: Math.max(34, what.height + 6)
                            Item {
                                width: manual.width
                                height: Math.max(what.height, unblock.height) + 6
                                Column {
                                    id: what
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - until.width - unblock.width - 2 * 12
                                    spacing: 1
                                    RwText {
                                        rw: screen.rw
                                        width: parent.width
                                        text: block.modelData.linia
                                        font.family: Paper.monoFamily
                                        font.pixelSize: 13
                                        elide: Text.ElideRight
                                    }
                                    RwDrobny {
                                        rw: screen.rw
                                        width: parent.width
                                        tekst: block.modelData.powod
                                        elide: Text.ElideRight
                                    }
                                }
                                RwText {
                                    id: until
                                    rw: screen.rw
                                    anchors.right: unblock.left
                                    anchors.rightMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: block.modelData.koniec
                                    font.pixelSize: 13
                                    color: screen.rw.tusz3
                                }
                                RwPrzycisk {
                                    id: unblock
                                    rw: screen.rw
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    rodzaj: "cichy"
                                    text: tx("Odblokuj")
                                    onClicked: stan.odblokuj(block.modelData.rodzaj, block.modelData.wartosc)
                                }
                            }
                        }
                    }
                    RwDrobny {
                        visible: stan.blokady.length === 0
                        rw: screen.rw
                        tekst: tx("Nikt.")
                        topPadding: 8
                        bottomPadding: 8
                    }
                }
                RwDzial {
                    id: actions
                    visible: stan.moze
                    rw: screen.rw
                    width: left.width
                    tytul: tx("Ręcznie")
                    RwPolecenieWiersz {
                        rw: screen.rw
                        width: actions.width
                        tytul: tx("Zablokuj adres")
                        opis: tx("Adres IPv4 albo sieć IPv6 /48 lub /64, od 1 do 720 godzin.")
                        RwPrzycisk {
                            id: blockButton
                            objectName: "zablokuj"
                            rw: screen.rw
                            rodzaj: "cichy"
                            text: tx("Zablokuj")
                            onClicked: stan.zablokuj()
                        }
                    }
                    RwPolecenieWiersz {
                        rw: screen.rw
                        width: actions.width
                        tytul: stan.wstrzymane ? tx("Wznów paczki z kodów") : tx("Wstrzymaj paczki z kodów")
                        opis: tx("Na wypadek zalewu: nowe kody nie powstają, odebranie trwających działa.")
                        RwPrzycisk {
                            rw: screen.rw
                            rodzaj: "cichy"
                            text: stan.wstrzymane ? tx("Wznów") : tx("Na 6 h")
                            onClicked: stan.wstrzymaj(stan.wstrzymane)
                        }
                    }
                    RwPolecenieWiersz {
                        rw: screen.rw
                        width: actions.width
                        tytul: tx("Sprzątnij teraz")
                        opis: tx("Usuwa wygasłe paczki bez czekania na zwykłą kolej.")
                        RwPrzycisk {
                            rw: screen.rw
                            rodzaj: "cichy"
                            text: tx("Sprzątnij")
                            onClicked: stan.sprzatnij()
                        }
                    }
                }
            }
            Column {
                id: right
                width: columns.half
                spacing: 28

                RwDzial {
                    id: capacity
                    rw: screen.rw
                    width: right.width
                    tytul: tx("Pojemność serwera")
                    Column {
                        width: capacity.width
                        spacing: 14
                        Repeater {
                            model: stan.pojemnosc
                            Column {
                                id: gauge
                                required property var modelData
                                width: capacity.width
                                spacing: 5
                                Item {
                                    width: parent.width
                                    height: Math.max(title.height, figure.height)
                                    RwText {
                                        id: title
                                        rw: screen.rw
                                        width: parent.width - figure.width - 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: gauge.modelData.tytul
                                        font.pixelSize: 13
                                        elide: Text.ElideRight
                                    }
                                    RwText {
                                        id: figure
                                        objectName: "pojemnosc"
                                        rw: screen.rw
                                        cyfry: true
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: gauge.modelData.tekst
                                        font.pixelSize: 13
                                        color: gauge.modelData.alarm ? screen.rw.alarm : screen.rw.tusz
                                    }
                                }
                                RwMiarka {
                                    rw: screen.rw
                                    width: parent.width
                                    ile: gauge.modelData.ile
                                    zIle: gauge.modelData.zIle
                                }
                            }
                        }
                    }
                }
                RwDzial {
                    id: thresholds
                    rw: screen.rw
                    width: right.width
                    tytul: tx("Progi")
                    prawo: Component {
                        RwDrobny { rw: screen.rw; tekst: tx("zmienia właściciel, dwa klucze") }
                    }
                    // The rows are always the same, so that each editor keeps its state across refreshes.
                    Repeater {
                        id: thresholdRows
                        model: stan.progiIle
                        RwWiersz {
                            id: threshold
                            required property int index
                            readonly property var row: stan.progi[index]
                            readonly property Item editor: edit.item
                            rw: screen.rw
                            width: thresholds.width
                            Item {
                                width: thresholds.width
                                height: 34
                                RwText {
                                    rw: screen.rw
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - value.width - (edit.active ? edit.width + 14 : 0) - 12
                                    text: threshold.row.tytul
                                    font.pixelSize: 13
                                    elide: Text.ElideRight
                                }
                                RwText {
                                    id: value
                                    rw: screen.rw
                                    anchors.right: edit.active ? edit.left : parent.right
                                    anchors.rightMargin: edit.active ? 14 : 0
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: threshold.row.wartosc
                                    cyfry: true
                                    font.pixelSize: 13
                                    font.weight: threshold.row.zmieniony ? Font.DemiBold : Font.Normal
                                }
                                Loader {
                                    id: edit
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    active: threshold.row.edytor
                                    sourceComponent: RwProg {
                                        reruvu: screen.reruvu
                                        rw: screen.rw
                                        nazwa: threshold.row.klucz
                                        tytul: threshold.row.tytul
                                        teraz: threshold.row.teraz
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The form that blocks an address, under its button.
    RwDymek {
        rw: screen.rw
        kotwica: blockButton
        otwarte: stan.blokuje && stan.moze
        margines: 18
        szer: 320
        powrot: blockButton
        onZamknij: stan.blokuje = false
        Column {
            width: 320 - 36
            spacing: 12
            Keys.onEscapePressed: stan.blokuje = false
            RwText {
                rw: screen.rw
                text: tx("Zablokuj adres")
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            RwPole {
                id: address
                rw: screen.rw
                szer: 280
                mono: true
                podpowiedz: tx("203.0.113.7 albo 2001:db8:1::/48")
                text: stan.adres
                onTextChanged: stan.adres = text
                dalej: hours.input
            }
            Item {
                width: parent.width
                height: Math.max(hours.height, go.height)
                RwPole {
                    id: hours
                    rw: screen.rw
                    anchors.verticalCenter: parent.verticalCenter
                    szer: 90
                    podpowiedz: tx("godziny")
                    text: stan.godziny
                    onTextChanged: stan.godziny = text
                }
                RwText {
                    rw: screen.rw
                    anchors.left: hours.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: tx("godzin")
                    font.pixelSize: 13
                    color: screen.rw.tusz2
                }
                RwPrzycisk {
                    id: go
                    rw: screen.rw
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: tx("Dalej")
                    onClicked: stan.dalej()
                }
            }
        }
    }
}
