import QtQuick
import Plivok.Ui
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation

// The card of a report about a parcel sent by code: what the server sees of the sender and the parcel,
// what the reporters wrote, the evidence copy, an open appeal and the decision.
Column {
    id: card
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    property string grupa

    width: parent ? parent.width : 600
    spacing: 24

    RwZgloszenieKoduStan {
        id: stan
        reruvu: card.reruvu
        grupa: card.grupa
    }

    // Text the operator can select and copy.
    component Wybieralny: TextEdit {
        property RwPaleta rw: Rw.jasne
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.family: Paper.family
        font.pixelSize: 13
        color: rw.tusz
        selectionColor: rw.kreska
        selectedTextColor: rw.tusz
    }
    // A row of a section: the label in a 170 wide frame, then its value.
    component Wiersz: RwWiersz {
        id: wiersz
        property string etyk
        property string tekst
        property bool zaznacz: false
        RwEtyk {
            rw: wiersz.rw
            width: 170
            anchors.verticalCenter: parent.verticalCenter
            tekst: wiersz.etyk
            wrapMode: Text.Wrap
        }
        Wybieralny {
            visible: wiersz.zaznacz
            rw: wiersz.rw
            width: wiersz.width - 170 - 12
            topPadding: 7
            bottomPadding: 7
            text: visible ? wiersz.tekst : ""
        }
        RwText {
            visible: !wiersz.zaznacz
            rw: wiersz.rw
            width: wiersz.width - 170 - 12
            topPadding: 7
            bottomPadding: 7
            text: visible ? wiersz.tekst : ""
            wrapMode: Text.Wrap
        }
    }
    RwNaglowek {
        rw: card.rw
        zdanie: stan.zdanie
        pod: stan.pod
    }

    RwDzial {
        rw: card.rw
        width: card.width
        tytul: tx("Co widzi serwer")
        Repeater {
            model: stan.serwer
            Wiersz {
                required property var modelData
                rw: card.rw
                width: card.width
                etyk: modelData.etyk
                tekst: modelData.tekst
                zaznacz: modelData.zaznacz
            }
        }
        // The block, with its button at the row's end, or under the text where the row is too narrow.
        RwWiersz {
            id: blokada
            readonly property real tekstSzer: card.width - 170 - 12 - (obok ? 12 + zdejmij.width : 0)
            readonly property bool obok: !stan.zdejmij || card.width - 170 - 12 - 12 - zdejmij.width >= 180
            visible: stan.blokada !== ""
            rw: card.rw
            width: card.width
            RwEtyk {
                rw: card.rw
                width: 170
                anchors.verticalCenter: parent.verticalCenter
                tekst: tx("Blokada")
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                topPadding: 7
                bottomPadding: 7
                spacing: 6
                RwText {
                    rw: card.rw
                    width: blokada.tekstSzer
                    text: stan.blokada
                    wrapMode: Text.Wrap
                }
                Loader {
                    active: stan.zdejmij && !blokada.obok
                    sourceComponent: zdejmijPrzycisk
                }
            }
            Loader {
                id: zdejmij
                anchors.verticalCenter: parent.verticalCenter
                active: stan.zdejmij
                visible: blokada.obok
                sourceComponent: zdejmijPrzycisk
            }
        }
    }
    Component {
        id: kiedy
        RwDrobny {
            rw: card.rw
            tekst: stan.zamknieta ? stan.zamknieta.kiedy : ""
        }
    }
    Component {
        id: zdejmijPrzycisk
        RwPrzycisk {
            rw: card.rw
            rodzaj: "cichy"
            text: tx("Zdejmij blokadę")
            onClicked: stan.zdejmijBlokade()
        }
    }

    RwDzial {
        rw: card.rw
        width: card.width
        tytul: tx("Odwrocie")
        prawo: Component {
            RwDrobny {
                rw: card.rw
                tekst: tx("to, co napisali zgłaszający")
            }
        }
        Repeater {
            model: stan.opisy
            Wiersz {
                required property var modelData
                rw: card.rw
                width: card.width
                etyk: modelData.etyk
                tekst: modelData.tekst
                zaznacz: true
            }
        }
        RwWiersz {
            visible: stan.podpisy.length > 0
            rw: card.rw
            width: card.width
            RwEtyk {
                rw: card.rw
                width: 170
                anchors.verticalCenter: parent.verticalCenter
                tekst: tx("Podpis")
            }
            Column {
                topPadding: 8
                bottomPadding: 8
                spacing: 3
                Repeater {
                    model: stan.podpisy
                    Wybieralny {
                        required property string modelData
                        rw: card.rw
                        width: card.width - 170 - 12
                        text: modelData
                    }
                }
                RwDrobny {
                    visible: stan.reszta
                    rw: card.rw
                    tekst: tx("reszta bez podpisu")
                }
            }
        }
        RwDrobny {
            visible: stan.bezOpisu !== ""
            rw: card.rw
            width: card.width
            topPadding: 6
            bottomPadding: 6
            wrapMode: Text.Wrap
            tekst: stan.bezOpisu
        }
    }

    RwDzial {
        rw: card.rw
        width: card.width
        tytul: tx("Dowód")
        prawo: Component {
            RwDrobny {
                rw: card.rw
                tekst: tx("tylko tył: waga, droga i czas")
            }
        }
        Column {
            visible: stan.dowod === undefined
            width: card.width
            spacing: 12
            RwText {
                rw: card.rw
                width: parent.width
                text: stan.bezDowodu
                font.pixelSize: 13
                color: card.rw.tusz2
                wrapMode: Text.Wrap
            }
            RwPrzycisk {
                visible: stan.zachowaj
                rw: card.rw
                rodzaj: "cichy"
                text: tx("Zachowaj dowód")
                onClicked: stan.zachowajDowod()
            }
        }
        Row {
            visible: stan.dowod !== undefined
            spacing: 26
            // The copy: the parcel's back over two cards of the deck.
            Item {
                width: 104
                height: 146
                Repeater {
                    model: 2
                    Rectangle {
                        required property int index
                        // The lower card first, so that the other lies on it.
                        readonly property int depth: 1 - index
                        x: 2.5 * (depth + 1)
                        y: 4 * (depth + 1)
                        width: 88
                        height: 130
                        radius: 15
                        rotation: depth === 1 ? -4 : -1.5
                        antialiasing: true
                        color: card.rw.talia[depth]
                        border.width: 0.5
                        border.color: card.rw.kreska
                    }
                }
                RwPaczkaKarta {
                    rw: card.rw
                    rotation: -3
                    antialiasing: true
                    p: stan.dowod ? stan.dowod.karta : ({})
                    stopka: stan.dowod ? stan.dowod.stopka : undefined
                }
            }
            Column {
                width: Math.min(520, card.width - 104 - 26)
                spacing: 12
                RwText {
                    rw: card.rw
                    width: parent.width
                    text: stan.dowod ? stan.dowod.zdanie : ""
                    font.pixelSize: 13
                    color: card.rw.tusz2
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 18.5
                    wrapMode: Text.Wrap
                }
                Flow {
                    visible: stan.admin
                    width: parent.width
                    spacing: 10
                    RwPrzycisk {
                        rw: card.rw
                        rodzaj: "cichy"
                        text: tx("Przedłuż o 90 dni")
                        onClicked: stan.przedluzDowod()
                    }
                    RwPrzycisk {
                        rw: card.rw
                        rodzaj: "alarm"
                        text: tx("Usuń dowód")
                        onClicked: stan.usunDowod()
                    }
                }
            }
        }
    }

    RwDzial {
        visible: stan.odwolanie !== undefined
        rw: card.rw
        width: card.width
        tytul: tx("Odwołanie")
        prawo: Component {
            RwDrobny {
                rw: card.rw
                tekst: stan.odwolanie ? stan.odwolanie.kiedy : ""
            }
        }
        Column {
            width: card.width
            spacing: 12
            RwText {
                visible: text !== ""
                rw: card.rw
                width: parent.width
                text: stan.odwolanie ? stan.odwolanie.naKwicie : ""
                font.pixelSize: 13
                color: card.rw.tusz2
                wrapMode: Text.Wrap
            }
            Wybieralny {
                rw: card.rw
                width: parent.width
                text: stan.odwolanie ? stan.odwolanie.opis : ""
                font.pixelSize: 14
            }
            Flow {
                width: parent.width
                spacing: 10
                RwPrzycisk {
                    rw: card.rw
                    text: tx("Rozpatrz")
                    onClicked: stan.rozpatrz()
                }
                Repeater {
                    model: stan.maile
                    RwPrzycisk {
                        required property string modelData
                        required property int index
                        rw: card.rw
                        rodzaj: "cichy"
                        text: modelData
                        onClicked: stan.odpisz(index)
                    }
                }
            }
        }
    }

    RwDzial {
        id: decyzja
        visible: stan.decyzja
        rw: card.rw
        width: card.width
        tytul: tx("Decyzja")
        prawo: stan.zamknieta !== undefined ? kiedy : null

        // An open group: the decisions, the reason the sender will see, and what a block takes in.
        Column {
            visible: stan.otwarta
            width: card.width
            spacing: 12
            // The closing button at the end of the row, or on a line of its own where the row is too narrow.
            Item {
                id: przyciski
                readonly property bool obok: lewe.width + 10 + zamknij.width <= width
                width: parent.width
                height: obok ? Math.max(lewe.height, zamknij.height) : lewe.height + (lewe.width > 0 ? 10 : 0) + zamknij.height
                Row {
                    id: lewe
                    spacing: 10
                    RwPrzycisk {
                        visible: stan.zablokuj
                        rw: card.rw
                        text: tx("Zablokuj konto na 30 dni")
                        onClicked: stan.zablokujKonto()
                    }
                    RwPrzycisk {
                        visible: stan.wstrzymaj
                        rw: card.rw
                        rodzaj: "cichy"
                        text: tx("Wstrzymaj kod")
                        onClicked: stan.wstrzymajKod()
                    }
                }
                RwPrzycisk {
                    id: zamknij
                    x: przyciski.obok ? przyciski.width - width : 0
                    y: przyciski.obok ? (przyciski.height - height) / 2 : lewe.height + (lewe.width > 0 ? 10 : 0)
                    rw: card.rw
                    rodzaj: "cichy"
                    text: stan.zamknijTekst
                    onClicked: stan.zamknij()
                }
            }
            Row {
                visible: stan.zablokuj
                // Over what follows, for the menu that opens from it.
                z: 2
                spacing: 8
                RwEtyk {
                    anchors.verticalCenter: parent.verticalCenter
                    rw: card.rw
                    tekst: tx("Nadawca zobaczy")
                    // The menu beside it carries the caption as its name.
                    Accessible.ignored: true
                }
                RwText {
                    id: menuEtykieta
                    objectName: "powod"
                    anchors.verticalCenter: parent.verticalCenter
                    rw: card.rw
                    text: stan.powod + (stan.powodZmienny ? " \u25BE" : "")
                    font.pixelSize: 13
                    // A child abuse report keeps the reason it has: the menu is shown, and takes nothing.
                    enabled: stan.powodZmienny
                    opacity: enabled ? 1 : 0.5
                    activeFocusOnTab: true
                    // A key held down opens it once.
                    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) open() }
                    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) open() }
                    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) open() }
                    Accessible.role: Accessible.ButtonMenu
                    Accessible.name: tx("Nadawca zobaczy")
                    Accessible.description: stan.powod
                    Accessible.onPressAction: open()
                    /// Opens the reasons with the current one under the arrows.
                    function open() {
                        if (!enabled)
                            return
                        menu.otwarte = true
                        menu.otworz(menu.wybrany)
                    }
                    /// Closes them; the label takes back the keys when the menu held them.
                    function close() {
                        const held = menu.activeFocus
                        menu.otwarte = false
                        if (held)
                            menuEtykieta.forceActiveFocus(Qt.OtherFocusReason)
                    }
                    RwObwodka { rw: card.rw; anchors.margins: -4; zaokraglenie: 5 }
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        onClicked: menu.otwarte ? menuEtykieta.close() : menuEtykieta.open()
                    }
                    // The reasons a blocked sender may be shown, laid over the label with the current one on it.
                    RwMenu {
                        id: menu
                        objectName: "powody"
                        property bool otwarte: false
                        readonly property int wybrany: Math.max(0, stan.powody.findIndex(p => p.klucz === stan.dla))
                        function choose(at) {
                            menuEtykieta.close()
                            stan.dla = stan.powody[at].klucz
                        }
                        rw: card.rw
                        visible: otwarte && menuEtykieta.enabled
                        onLeave: menuEtykieta.close()
                        onPorzuc: otwarte = false
                        x: -16
                        y: -6 - wybrany * 30 - (30 - menuEtykieta.height) / 2
                        width: Math.max(menuEtykieta.width + 32, implicitWidth)
                        Repeater {
                            model: stan.powody
                            RwMenuPozycja {
                                required property var modelData
                                required property int index
                                rw: card.rw
                                tekst: modelData.tekst
                                mocna: modelData.klucz === stan.dla
                                onChosen: menu.choose(index)
                            }
                        }
                    }
                }
            }
            RwDrobny {
                visible: stan.zablokuj
                rw: card.rw
                width: parent.width
                wrapMode: Text.Wrap
                tekst: stan.zasieg
            }
        }

        // A closed group: its decision, the answers to its appeals, and the mails to the reporters.
        Column {
            visible: stan.zamknieta !== undefined
            width: card.width
            spacing: 12
            RwText {
                rw: card.rw
                width: parent.width
                text: stan.zamknieta ? stan.zamknieta.tekst : ""
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Repeater {
                model: stan.zamknieta ? stan.zamknieta.poOdwolaniu : []
                RwText {
                    required property string modelData
                    rw: card.rw
                    width: card.width
                    text: modelData
                    font.pixelSize: 13
                    color: card.rw.tusz2
                    wrapMode: Text.Wrap
                }
            }
            Flow {
                visible: stan.maile.length > 0
                width: parent.width
                spacing: 10
                Repeater {
                    model: stan.maile
                    RwPrzycisk {
                        required property string modelData
                        required property int index
                        rw: card.rw
                        rodzaj: "cichy"
                        text: modelData
                        onClicked: stan.odpisz(index)
                    }
                }
            }
        }
    }
}
