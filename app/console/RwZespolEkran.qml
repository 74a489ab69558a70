import QtQuick
import Plivok.Console

// The team screen: who holds which key with which role, what each role sees, the door, and the form that
// adds a person. Every action only prepares a command card.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    RwZespolStan {
        id: stan
        reruvu: screen.reruvu
    }

    width: parent ? parent.width : 1000
    implicitHeight: stan.gotowy ? Math.max(left.implicitHeight, form.height) : waiting.implicitHeight
    height: implicitHeight

    RwCzeka {
        id: waiting
        rw: screen.rw
        visible: !stan.gotowy
        width: screen.width
    }
    Row {
        visible: stan.gotowy
        spacing: 36
        Column {
            id: left
            width: screen.width - 36 - 340
            spacing: 28

            RwNaglowek {
                rw: screen.rw
                zdanie: stan.zdanie
                pod: stan.pod
                alarm: stan.drzwi
            }
            RwDzial {
                id: people
                rw: screen.rw
                width: left.width
                tytul: tx("Ludzie i klucze")
                readonly property real rest: width - 150 - 110 - 100 - 28 - 4 * 12
                RwWiersz {
                    rw: screen.rw
                    width: people.width
                    glowka: true
                    Repeater {
                        model: [{ t: tx("Kto"), w: 150 }, { t: tx("Urządzenie"), w: people.rest },
                                { t: tx("Klucz"), w: 110 }, { t: tx("Ostatnio"), w: 100, r: true }, { t: "", w: 28 }]
                        RwText {
                            required property var modelData
                            rw: screen.rw
                            width: modelData.w
                            horizontalAlignment: modelData.r ? Text.AlignRight : Text.AlignLeft
                            text: modelData.t
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: screen.rw.tusz3
                        }
                    }
                }
                Repeater {
                    model: stan.osoby
                    RwWiersz {
                        id: row
                        required property var modelData
                        rw: screen.rw
                        width: people.width
                        implicitHeight: Math.max(34, who.implicitHeight + 8)
                        opacity: modelData.odwolany ? 0.5 : 1
                        Column {
                            id: who
                            width: 150
                            spacing: 1
                            RwText {
                                rw: screen.rw
                                width: parent.width
                                text: row.modelData.imie
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                elide: Text.ElideRight
                            }
                            RwDrobny { rw: screen.rw; tekst: row.modelData.rola }
                        }
                        RwText {
                            rw: screen.rw; width: people.rest; text: row.modelData.urzadzenie; font.pixelSize: 13
                            color: screen.rw.tusz2; elide: Text.ElideRight
                        }
                        RwText {
                            rw: screen.rw; width: 110; text: row.modelData.klucz; font.family: "monospace"
                            font.pixelSize: 12
                        }
                        RwText {
                            rw: screen.rw; width: 100; horizontalAlignment: Text.AlignRight
                            text: row.modelData.ostatnio; font.pixelSize: 13
                            color: row.modelData.odwolany ? screen.rw.alarm : screen.rw.tusz3
                        }
                        Item {
                            width: 28
                            height: 28
                            RwText {
                                visible: !row.modelData.odwolany
                                anchors.centerIn: parent
                                text: "…"
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: screen.rw.tusz2
                                rw: screen.rw
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: !row.modelData.odwolany
                                cursorShape: Qt.PointingHandCursor
                                onClicked: menu.visible = !menu.visible
                            }
                            // The row's menu, a pull-down over the rows below it.
                            Rectangle {
                                id: menu
                                visible: false
                                z: 100
                                x: parent.width - width
                                y: parent.height
                                width: items.width + 12
                                height: items.height + 12
                                radius: 8
                                color: screen.rw.papier
                                border.width: 0.5
                                border.color: screen.rw.kreska
                                function close() { visible = false }
                                Column {
                                    id: items
                                    x: 6
                                    y: 6
                                    spacing: 0
                                    RwDrobny { rw: screen.rw; tekst: tx("Zmień rolę"); leftPadding: 8; topPadding: 4; bottomPadding: 4 }
                                    Repeater {
                                        model: row.modelData.role
                                        RwText {
                                            required property var modelData
                                            rw: screen.rw
                                            text: modelData.nazwa
                                            font.pixelSize: 13
                                            leftPadding: 18
                                            rightPadding: 12
                                            topPadding: 4
                                            bottomPadding: 4
                                            MouseArea {
                                                anchors.fill: parent
                                                onClicked: { menu.close(); stan.zmienRole(row.modelData.kluczId, modelData.klucz) }
                                            }
                                        }
                                    }
                                    Rectangle { width: 160; height: 1; color: screen.rw.kreska2 }
                                    RwText {
                                        rw: screen.rw
                                        text: tx("Odwołaj klucz")
                                        font.pixelSize: 13
                                        leftPadding: 8
                                        rightPadding: 12
                                        topPadding: 4
                                        bottomPadding: 4
                                        color: screen.rw.alarm
                                        MouseArea {
                                            anchors.fill: parent
                                            onClicked: { menu.close(); stan.odwolaj(row.modelData.kluczId) }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            RwDzial {
                id: rights
                rw: screen.rw
                width: left.width
                tytul: tx("Kto co widzi")
                readonly property real cell: (width - 170) / 4
                Row {
                    height: 28
                    Item { width: 170; height: 28 }
                    Repeater {
                        model: stan.roleNazwy
                        RwText {
                            required property string modelData
                            rw: screen.rw
                            width: rights.cell
                            height: 28
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: modelData
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: screen.rw.tusz3
                        }
                    }
                }
                Repeater {
                    model: stan.prawa
                    Item {
                        id: grid
                        required property var modelData
                        width: rights.width
                        height: 30
                        Rectangle { width: parent.width; height: 1; color: screen.rw.kreska2 }
                        Row {
                            height: 30
                            RwText {
                                rw: screen.rw; width: 170; height: 30; verticalAlignment: Text.AlignVCenter
                                text: grid.modelData.etykieta; font.pixelSize: 13
                            }
                            Repeater {
                                model: grid.modelData.znaki
                                RwText {
                                    required property string modelData
                                    rw: screen.rw
                                    width: rights.cell
                                    height: 30
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    text: modelData === "tak" ? "✓" : modelData
                                    font.pixelSize: 12
                                    font.weight: modelData === "tak" ? Font.DemiBold : Font.Normal
                                    color: modelData === "tak" ? screen.rw.tusz : screen.rw.tusz2
                                }
                            }
                        }
                    }
                }
            }
            RwDzial {
                id: doors
                rw: screen.rw
                width: left.width
                tytul: tx("Drzwi")
                Item {
                    width: doors.width
                    height: Math.max(doorText.height, doorButton.height) + 12
                    Column {
                        id: doorText
                        y: 6
                        width: doors.width - doorButton.width - 16
                        spacing: 2
                        RwText {
                            rw: screen.rw
                            text: stan.drzwi ? tx("Otwórz drzwi") : tx("Zamknij drzwi")
                            font.pixelSize: 13
                            font.weight: Font.Medium
                        }
                        RwDrobny {
                            rw: screen.rw
                            width: parent.width
                            wrapMode: Text.Wrap
                            tekst: stan.drzwi ? tx("Wszyscy z zespołu znowu wchodzą swoimi kluczami.")
                                              : tx("Na wypadek zgubionego Maca: od razu wchodzą tylko klucze właściciela, trwające sesje się kończą.")
                        }
                    }
                    RwPrzycisk {
                        id: doorButton
                        rw: screen.rw
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: stan.drzwi ? tx("Otwórz") : tx("Zamknij")
                        rodzaj: stan.drzwi ? "tusz" : "alarm"
                        onClicked: stan.przelaczDrzwi()
                    }
                }
            }
        }
        Item {
            id: form
            width: 340
            height: card.height + 40
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: screen.rw.papier2
                border.width: 0.5
                border.color: screen.rw.kreska
            }
            Column {
                id: card
                x: 20
                y: 20
                width: 300
                spacing: 14
                RwText { rw: screen.rw; text: tx("Nowa osoba"); font.pixelSize: 17; font.weight: Font.DemiBold }
                RwText {
                    rw: screen.rw
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: tx("Poproś o klucz z jej Reruvu (Zrób klucz, potem Kopiuj). Porównajcie sześć słów na obu Macach, najlepiej na głos albo w rozmowie wideo.")
                    font.pixelSize: 13
                    color: screen.rw.tusz2
                }
                RwPole {
                    rw: screen.rw
                    width: parent.width
                    podpowiedz: tx("Klucz")
                    input.font.family: "monospace"
                    text: stan.klucz
                    onTextChanged: stan.klucz = text
                }
                RwSzescSlow {
                    visible: stan.szescSlow.length > 0
                    rw: screen.rw
                    slowa: stan.szescSlow
                }
                RwDrobny { visible: stan.kluczZly; rw: screen.rw; alarm: true; tekst: tx("To nie wygląda na klucz Reruvu.") }
                RwPole {
                    rw: screen.rw
                    width: parent.width
                    podpowiedz: tx("Imię")
                    text: stan.imie
                    onTextChanged: stan.imie = text
                }
                RwPole {
                    rw: screen.rw
                    width: parent.width
                    podpowiedz: tx("Urządzenie, na przykład MacBook Air")
                    text: stan.urzadzenie
                    onTextChanged: stan.urzadzenie = text
                }
                RwPrzelacznik {
                    rw: screen.rw
                    pozycje: stan.noweRole.map(r => ({ id: r.klucz, tytul: r.nazwa }))
                    wybrana: stan.rola
                    onWybierz: id => stan.rola = id
                }
                RwPrzycisk {
                    rw: screen.rw
                    width: parent.width
                    text: tx("Dodaj")
                    pelny: true
                    enabled: stan.moznaDodac
                    onClicked: stan.dodaj()
                }
            }
        }
    }
}
