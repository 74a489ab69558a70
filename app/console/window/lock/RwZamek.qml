import QtQuick
import QtQuick.Shapes
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Ui

// The lock view: what stands between the operator and a session. No key yet: make one. A key but no
// server: hand the key to the server's owner and paste the link its terminal printed. Both: open.
Item {
    id: view
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    readonly property alias stan: stan
    /// The link field's text.
    property alias link: stan.link

    RwZamekStan {
        id: stan
        reruvu: view.reruvu
    }

    RwKartka {
        id: card
        rw: view.rw
        anchors.centerIn: parent
        plaska: false

        Item {
            width: parent.width
            height: parent.height

            // No key yet.
            Column {
                id: bezKlucza
                visible: stan.twarz === "bezKlucza"
                width: parent.width
                spacing: 14
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: tx("Reruvu")
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    font.letterSpacing: -1
                    wrapMode: Text.Wrap
                }
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: tx("Ten Mac nie ma jeszcze klucza Reruvu. Klucz powstanie w Secure Enclave i nigdy go nie opuści: każde wejście i każde polecenie podpiszesz palcem.")
                    font.pixelSize: 15
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 21
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                }
            }
            Column {
                visible: bezKlucza.visible
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 14
                RwDrobny {
                    rw: view.rw
                    width: parent.width
                    visible: stan.blad !== ""
                    tekst: stan.blad
                    alarm: true
                    wrapMode: Text.Wrap
                }
                RwPrzycisk {
                    rw: view.rw
                    text: stan.robi ? tx("Robię klucz") : tx("Zrób klucz")
                    duzy: true
                    pelny: true
                    enabled: !stan.robi
                    onClicked: stan.createKey()
                }
            }

            // A key, no server.
            Column {
                id: bezSerwera
                visible: stan.twarz === "bezSerwera"
                width: parent.width
                spacing: 14
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: tx("Klucz tego Maca")
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    font.letterSpacing: -1
                    wrapMode: Text.Wrap
                }
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: tx("Właściciel wpisuje go na serwerze przez SSH. Dla kolejnej osoby robi to w Zespole, a sześć słów porównujecie na obu Macach.")
                    font.pixelSize: 15
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 21
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                }
                RwSzescSlow {
                    rw: view.rw
                    width: parent.width
                    slowa: stan.slowa
                }
                RwDrobny {
                    rw: view.rw
                    width: parent.width
                    tekst: stan.rodzajKlucza
                    wrapMode: Text.Wrap
                }
                RwPrzycisk {
                    rw: view.rw
                    text: stan.skopiowano ? tx("Skopiowane") : tx("Kopiuj polecenie dla serwera")
                    rodzaj: "cichy"
                    pelny: true
                    onClicked: stan.copyOwnerCommand()
                }
            }
            Column {
                visible: bezSerwera.visible
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 14
                RwPole {
                    id: linkField
                    rw: view.rw
                    podpowiedz: tx("Link z terminala: vesmarick://reruvu?...")
                    input.font.pixelSize: 13
                    text: stan.link
                    onTextChanged: stan.link = text
                    onAccepted: stan.connectWithLink()
                    dalej: connect
                }
                RwDrobny {
                    rw: view.rw
                    width: parent.width
                    visible: stan.blad !== ""
                    tekst: stan.blad
                    alarm: true
                    wrapMode: Text.Wrap
                }
                RwPrzycisk {
                    id: connect
                    rw: view.rw
                    text: tx("Połącz z serwerem")
                    duzy: true
                    pelny: true
                    enabled: stan.moznaLaczyc
                    onClicked: stan.connectWithLink()
                }
            }

            // A key is stored but cannot be read now: say why, and never offer to make another.
            Column {
                id: kluczNieczytelny
                visible: stan.twarz === "kluczNieczytelny"
                width: parent.width
                spacing: 14
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: tx("Klucz Reruvu jest niedostępny.")
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    font.letterSpacing: -1
                    wrapMode: Text.Wrap
                }
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: stan.powod
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: 15
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 21
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                }
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: stan.coDalej
                    font.pixelSize: 15
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                }
            }
            Column {
                visible: kluczNieczytelny.visible
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 14
                RwDrobny {
                    rw: view.rw
                    width: parent.width
                    visible: stan.blad !== ""
                    tekst: stan.blad
                    alarm: true
                    wrapMode: Text.Wrap
                }
                // Only when the operator asks: beside reading it again while the key may come back, alone
                // once it cannot.
                RwPrzycisk {
                    rw: view.rw
                    visible: stan.moznaZastapic
                    rodzaj: stan.moznaPonowic ? "cichy" : "tusz"
                    text: stan.robi ? tx("Robię klucz") : tx("Zrób nowy klucz w jego miejsce")
                    duzy: true
                    pelny: true
                    enabled: !stan.robi
                    focus: kluczNieczytelny.visible && !stan.moznaPonowic
                    onClicked: stan.replaceKey()
                }
                RwPrzycisk {
                    rw: view.rw
                    visible: stan.moznaPonowic
                    text: tx("Spróbuj jeszcze raz")
                    duzy: true
                    pelny: true
                    focus: kluczNieczytelny.visible && stan.moznaPonowic
                    onClicked: stan.retryKey()
                }
            }

            // Key and server: closed, or opening.
            Column {
                id: zamkniety
                visible: stan.twarz === "zamkniety"
                width: parent.width
                spacing: 14
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: tx("Reruvu jest zamknięty.")
                    font.pixelSize: 28
                    font.weight: Font.DemiBold
                    font.letterSpacing: -1
                    wrapMode: Text.Wrap
                }
                RwText {
                    rw: view.rw
                    width: parent.width
                    visible: stan.powod !== ""
                    text: stan.powod
                    // Why the console closed, also for screen readers.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font.pixelSize: 15
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                }
                // A refused PIN or passphrase: what a new key in the old one's place means.
                RwText {
                    rw: view.rw
                    width: parent.width
                    visible: stan.coDalej !== ""
                    text: stan.coDalej
                    font.pixelSize: 15
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                }
                RwText {
                    rw: view.rw
                    width: parent.width
                    text: tx("Na tym Macu nie zostało nic z serwera.")
                    font.pixelSize: 15
                    color: view.rw.tusz2
                    wrapMode: Text.Wrap
                }
                // The server does not know this key yet: the owner still needs it.
                RwSzescSlow {
                    rw: view.rw
                    width: parent.width
                    visible: stan.kluczNieznany
                    slowa: stan.slowa
                }
                RwPrzycisk {
                    rw: view.rw
                    visible: stan.kluczNieznany
                    text: stan.skopiowano ? tx("Skopiowane") : tx("Kopiuj polecenie dla serwera")
                    rodzaj: "cichy"
                    pelny: true
                    onClicked: stan.copyOwnerCommand()
                }
            }
            Column {
                visible: zamkniety.visible
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 10
                RwDrobny {
                    rw: view.rw
                    width: parent.width
                    visible: stan.blad !== ""
                    tekst: stan.blad
                    alarm: true
                    wrapMode: Text.Wrap
                }
                // Only on the operator's word, below the reason that offers it.
                RwPrzycisk {
                    id: replaceForgotten
                    rw: view.rw
                    visible: stan.moznaZastapic
                    rodzaj: "cichy"
                    text: stan.robi ? tx("Robię klucz") : tx("Zrób nowy klucz w jego miejsce")
                    pelny: true
                    enabled: !stan.robi && !stan.otwiera
                    onClicked: stan.replaceKey()
                }
                RwPrzycisk {
                    id: open
                    rw: view.rw
                    text: stan.otwiera ? tx("Otwieram") : tx("Otwórz")
                    symbol: stan.otwiera ? "" : "key"
                    duzy: true
                    pelny: true
                    enabled: !stan.otwiera
                    focus: zamkniety.visible
                    onClicked: stan.openConsole()

                    TextMetrics {
                        id: label
                        font.family: Paper.family
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        text: open.text
                    }
                    // The spinner beside the label while the session opens.
                    Shape {
                        visible: stan.otwiera
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        x: (parent.width - label.advanceWidth) / 2 - width - 8
                        ShapePath {
                            strokeWidth: 2
                            strokeColor: view.rw.papier
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            PathAngleArc {
                                centerX: 8
                                centerY: 8
                                radiusX: 6.5
                                radiusY: 6.5
                                startAngle: 0
                                sweepAngle: 270
                            }
                        }
                        RotationAnimator on rotation {
                            running: stan.otwiera && !Paper.reduceMotion
                            from: 0
                            to: 360
                            duration: 900
                            loops: Animation.Infinite
                        }
                    }
                }
                RwDrobny {
                    rw: view.rw
                    anchors.horizontalCenter: parent.horizontalCenter
                    tekst: stan.kluczLinia
                }
            }
        }
    }

    // Return opens a closed console wherever the focus is in the window.
    Keys.onReturnPressed: if (zamkniety.visible && open.enabled) stan.openConsole()
    Keys.onEnterPressed: if (zamkniety.visible && open.enabled) stan.openConsole()
}
