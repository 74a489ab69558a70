import QtQuick
import Plivok.Ui
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Window

// The sheet of commands that wait for a second key: each with who asked and why, its signatures, the
// content that this computer's key would sign, and the buttons to co-sign or reject it.
Rectangle {
    id: view
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
    signal zamknij

    readonly property alias stan: stan
    // Everything but the list, and the gap above the list when it has rows.
    readonly property real stale: 24 + tytul.height + 16 + dol.height + 24
    readonly property real odstep: lista.implicitHeight > 0 ? 16 : 0

    implicitWidth: 460
    implicitHeight: stale + odstep + lista.implicitHeight
    width: implicitWidth
    color: rw.papier
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: view.zamknij()

    RwCzekajaceStan {
        id: stan
        reruvu: view.reruvu
    }

    RwText {
        id: tytul
        rw: view.rw
        x: 24
        y: 24
        width: parent.width - 48
        text: tx("Czeka na drugi klucz")
        font.pixelSize: 22
        font.weight: Font.Bold
        font.letterSpacing: -0.66
        wrapMode: Text.Wrap
    }

    // The list scrolls when the sheet is given less room than it needs.
    Flickable {
        id: przewijanie
        x: 24
        y: tytul.y + tytul.height + view.odstep
        width: parent.width - 48
        height: Math.max(0, Math.min(lista.implicitHeight, view.height - view.stale - view.odstep))
        contentWidth: width
        contentHeight: lista.implicitHeight
        clip: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: lista
            width: parent.width
            spacing: 16
            Repeater {
                model: stan.wiersze
                Rectangle {
                    id: wiersz
                    required property var modelData
                    width: lista.width
                    height: tresc.height + 32
                    radius: 16
                    color: view.rw.papier2

                    Column {
                        id: tresc
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        RwText {
                            rw: view.rw
                            width: parent.width
                            text: wiersz.modelData.opis
                            font.pixelSize: 17
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        RwDrobny {
                            rw: view.rw
                            width: parent.width
                            tekst: wiersz.modelData.kto
                            wrapMode: Text.Wrap
                        }
                        RwDrobny {
                            rw: view.rw
                            width: parent.width
                            tekst: wiersz.modelData.podpisy
                            wrapMode: Text.Wrap
                        }
                        Column {
                            visible: wiersz.modelData.tresc !== ""
                            width: parent.width
                            spacing: 4
                            RwDrobny {
                                rw: view.rw
                                tekst: tx("Twój klucz podpisze tę treść:")
                            }
                            Rectangle {
                                width: parent.width
                                height: podpisywane.height + 16
                                radius: 8
                                color: view.rw.papier
                                TextEdit {
                                    id: podpisywane
                                    x: 8
                                    y: 8
                                    width: parent.width - 16
                                    text: wiersz.modelData.tresc
                                    textFormat: TextEdit.PlainText
                                    readOnly: true
                                    selectByMouse: true
                                    wrapMode: TextEdit.WrapAnywhere
                                    font.family: Paper.monoFamily
                                    font.pixelSize: 11
                                    color: view.rw.tusz2
                                    selectionColor: view.rw.kreska
                                    selectedTextColor: view.rw.tusz
                                }
                            }
                        }
                        RwDrobny {
                            visible: wiersz.modelData.uwaga !== ""
                            rw: view.rw
                            width: parent.width
                            tekst: wiersz.modelData.uwaga
                            alarm: true
                            wrapMode: Text.Wrap
                        }
                        Row {
                            spacing: 10
                            RwPodpisz {
                                rw: view.rw
                                enabled: wiersz.modelData.mozna
                                onClicked: stan.podpisz(wiersz.modelData.id)
                            }
                            RwPrzycisk {
                                rw: view.rw
                                text: tx("Odrzuć")
                                rodzaj: "cichy"
                                onClicked: stan.odrzuc(wiersz.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: dol
        x: 24
        y: przewijanie.y + przewijanie.height + 16
        width: parent.width - 48
        height: zamknijPrzycisk.height
        RwPrzycisk {
            id: zamknijPrzycisk
            anchors.right: parent.right
            rw: view.rw
            text: tx("Zamknij")
            rodzaj: "cichy"
            onClicked: view.zamknij()
        }
    }
}
