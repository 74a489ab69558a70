import QtQuick
import Plivok.Ui
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window

// The command card: what the command does, the reason and the reporter's receipt to complete, who signs;
// once the server has answered, what became of it. Shown while the model holds a card.
Item {
    id: view
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    readonly property alias stan: stan
    readonly property bool formularz: stan.twarz === "formularz"

    implicitWidth: card.width
    implicitHeight: card.height
    visible: stan.obecna
    focus: true
    Component.onCompleted: forceActiveFocus()

    RwKartaPoleceniaStan {
        id: stan
        reruvu: view.reruvu
    }

    // Return is the default button: the signing one on the form, "Gotowe" under the result; Escape
    // cancels the form. A Return still held from the button that opened the card signs nothing.
    function domyslne() {
        if (formularz)
            stan.podpisz()
        else
            stan.zamknij()
    }
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) domyslne() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) domyslne() }
    Keys.onEscapePressed: if (formularz) stan.zamknij()

    RwKartka {
        id: card
        rw: view.rw
        // As tall as a card is, and taller where a long title and description leave the form no room above
        // the buttons, as far as the window lets it grow.
        height: Math.max(556, Math.min(56 + top.height + 14 + (view.formularz ? przyciski.height : gotowe.height),
                                       view.Window.height - 48))

        Item {
            width: parent.width
            height: parent.height

            Column {
                id: top
                width: parent.width
                spacing: 14

                RwText {
                    rw: view.rw
                    width: parent.width
                    text: stan.tytul
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    font.letterSpacing: -1
                    wrapMode: Text.Wrap
                }
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: stan.opis
                    font.pixelSize: 15
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 21
                }

                // The form.
                Column {
                    id: kwit
                    visible: view.formularz && stan.maKwit
                    width: parent.width
                    spacing: 6
                    z: 2

                    Item {
                        width: parent.width
                        height: Math.max(kwitEtyk.height, zdaniaPrzycisk.height)
                        RwEtyk {
                            id: kwitEtyk
                            rw: view.rw
                            tekst: tx("Na kwicie zgłaszającego")
                        }
                        RwText {
                            id: zdaniaPrzycisk
                            objectName: "gotoweZdania"
                            rw: view.rw
                            visible: stan.zdania.length > 0
                            anchors.right: parent.right
                            // On the caption's first baseline.
                            y: kwitEtyk.baselineOffset - baselineOffset
                            text: tx("Gotowe zdania") + " \u25BE"
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            color: view.rw.tusz2
                            activeFocusOnTab: true
                            Keys.onSpacePressed: event => { if (!event.isAutoRepeat) open() }
                            Keys.onReturnPressed: event => { if (!event.isAutoRepeat) open() }
                            Keys.onEnterPressed: event => { if (!event.isAutoRepeat) open() }
                            Accessible.role: Accessible.ButtonMenu
                            Accessible.name: tx("Gotowe zdania")
                            Accessible.onPressAction: open()
                            /// Opens the sentences with the first one under the arrows.
                            function open() {
                                menu.otwarte = true
                                menu.otworz(0)
                            }
                            /// Closes them; the button takes back the keys when the menu held them.
                            function close() {
                                const held = menu.activeFocus
                                menu.otwarte = false
                                if (held)
                                    zdaniaPrzycisk.forceActiveFocus(Qt.OtherFocusReason)
                            }
                            RwObwodka { rw: view.rw; anchors.margins: -4; zaokraglenie: 5 }
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -4
                                onClicked: menu.otwarte ? zdaniaPrzycisk.close() : zdaniaPrzycisk.open()
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: Math.min(Math.max(kwitPole.contentHeight, 2 * kwitMiara.height), 4 * kwitMiara.height) + 20
                        radius: 10
                        color: view.rw.papier2
                        TextMetrics {
                            id: kwitMiara
                            font: kwitPole.font
                            text: "Ag"
                        }
                        Flickable {
                            id: kwitPrzewijanie
                            x: 12
                            y: 10
                            width: parent.width - 24
                            height: parent.height - 20
                            contentWidth: width
                            contentHeight: kwitPole.contentHeight
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            function pokaz(r) {
                                if (contentY >= r.y)
                                    contentY = r.y
                                else if (contentY + height <= r.y + r.height)
                                    contentY = r.y + r.height - height
                            }
                            TextEdit {
                                id: kwitPole
                                width: kwitPrzewijanie.width
                                text: stan.naKwit
                                textFormat: TextEdit.PlainText
                                wrapMode: TextEdit.Wrap
                                font.family: Paper.family
                                font.pixelSize: 14
                                color: view.rw.tusz
                                selectByMouse: true
                                selectionColor: view.rw.kreska
                                selectedTextColor: view.rw.tusz
                                Accessible.name: tx("Co zobaczy zgłaszający")
                                // Tab moves on rather than typing a tab.
                                activeFocusOnTab: true
                                Keys.onTabPressed: powodPole.forceActiveFocus(Qt.TabFocusReason)
                                onTextChanged: if (text !== stan.naKwit) stan.naKwit = text
                                onCursorRectangleChanged: kwitPrzewijanie.pokaz(cursorRectangle)
                                Keys.onReturnPressed: view.domyslne()
                                Keys.onEnterPressed: view.domyslne()
                                Keys.onEscapePressed: stan.zamknij()
                            }
                        }
                        RwText {
                            rw: view.rw
                            x: 12
                            y: 10
                            visible: kwitPole.text.length === 0
                            text: tx("Co zobaczy zgłaszający")
                            font.pixelSize: 14
                            color: view.rw.tusz3
                        }
                    }
                    RwDrobny {
                        rw: view.rw
                        visible: stan.zaDlugie !== ""
                        tekst: stan.zaDlugie
                        alarm: true
                    }
                }
                Column {
                    visible: view.formularz
                    width: parent.width
                    spacing: 6
                    RwEtyk {
                        rw: view.rw
                        tekst: tx("Powód")
                    }
                    Rectangle {
                        width: parent.width
                        height: 38
                        radius: 10
                        color: view.rw.papier2
                        TextInput {
                            id: powodPole
                            x: 12
                            width: parent.width - 24
                            anchors.verticalCenter: parent.verticalCenter
                            text: stan.powod
                            font.family: Paper.family
                            font.pixelSize: 14
                            color: view.rw.tusz
                            clip: true
                            selectByMouse: true
                            selectionColor: view.rw.kreska
                            selectedTextColor: view.rw.tusz
                            Accessible.name: tx("Powód")
                            activeFocusOnTab: true
                            onTextEdited: stan.powod = text
                            Keys.onReturnPressed: view.domyslne()
                            Keys.onEnterPressed: view.domyslne()
                            Keys.onEscapePressed: stan.zamknij()
                        }
                        RwText {
                            rw: view.rw
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            visible: powodPole.text.length === 0
                            text: tx("Na przykład zgłoszenie #130")
                            font.pixelSize: 14
                            color: view.rw.tusz3
                        }
                    }
                }
                RwPudelko {
                    visible: view.formularz
                    rw: view.rw
                    width: parent.width
                    wiersze: stan.wiersze
                }

                // The result.
                RwText {
                    visible: stan.twarz === "wykonane" || stan.twarz === "odrzucone"
                    rw: view.rw
                    width: parent.width
                    text: stan.wynik
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    color: stan.twarz === "odrzucone" ? view.rw.alarm : view.rw.tusz
                    wrapMode: Text.Wrap
                }
                RwDrobny {
                    visible: stan.zgloszenieOtwarte !== ""
                    rw: view.rw
                    width: parent.width
                    tekst: stan.zgloszenieOtwarte
                    alarm: true
                    wrapMode: Text.Wrap
                }
                RwText {
                    visible: stan.twarz === "przekazane"
                    rw: view.rw
                    width: parent.width
                    text: stan.wynik
                    font.pixelSize: 15
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                }
                Column {
                    visible: stan.twarz === "czeka"
                    width: parent.width
                    spacing: 8
                    RwText {
                        rw: view.rw
                        width: parent.width
                        text: stan.wynik
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    RwText {
                        rw: view.rw
                        width: parent.width
                        text: tx("Podpisze je inny administrator w swoim Reruvuie albo terminal serwera:")
                        font.pixelSize: 13
                        color: view.rw.tusz2
                        wrapMode: Text.Wrap
                    }
                    Rectangle {
                        visible: stan.linia !== ""
                        width: parent.width
                        height: liniaTekst.height + 20
                        radius: 10
                        color: view.rw.papier2
                        TextEdit {
                            id: liniaTekst
                            x: 10
                            y: 10
                            width: parent.width - 20
                            text: stan.linia
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            // The line to be run at the server, read out as it stands.
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                            font.family: Paper.monoFamily
                            font.pixelSize: 12
                            color: view.rw.tusz
                            selectionColor: view.rw.kreska
                            selectedTextColor: view.rw.tusz
                        }
                    }
                    RwDrobny {
                        rw: view.rw
                        tekst: stan.wygasa
                    }
                }
            }

            // The ready sentences, over the field they replace.
            RwMenu {
                id: menu
                objectName: "zdania"
                property bool otwarte: false
                rw: view.rw
                visible: otwarte && kwit.visible && stan.zdania.length > 0
                onLeave: zdaniaPrzycisk.close()
                onPorzuc: otwarte = false
                z: 5
                y: kwit.y + zdaniaPrzycisk.y + zdaniaPrzycisk.height + 6
                width: parent.width
                Repeater {
                    model: stan.zdania
                    RwMenuPozycja {
                        required property string modelData
                        required property int index
                        rw: view.rw
                        tekst: modelData
                        zawijaj: true
                        onChosen: {
                            zdaniaPrzycisk.close()
                            stan.wybierzZdanie(index)
                        }
                    }
                }
            }

            Row {
                id: przyciski
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 10
                visible: view.formularz
                RwPrzycisk {
                    rw: view.rw
                    width: (parent.width - 10) / 2
                    text: tx("Anuluj")
                    rodzaj: "cichy"
                    duzy: true
                    onClicked: stan.zamknij()
                }
                RwPodpisz {
                    rw: view.rw
                    width: (parent.width - 10) / 2
                    rodzaj: stan.rodzajPodpisu
                    duzy: true
                    enabled: stan.moznaPodpisac
                    onClicked: stan.podpisz()
                }
            }
            RwPrzycisk {
                id: gotowe
                anchors.bottom: parent.bottom
                visible: !view.formularz && stan.obecna
                rw: view.rw
                pelny: true
                text: tx("Gotowe")
                duzy: true
                onClicked: stan.zamknij()
            }
        }
    }
}
