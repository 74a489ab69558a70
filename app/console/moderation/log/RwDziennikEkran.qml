import QtQuick
import Plivok.Console
import Plivok.Console.Look
import Plivok.Console.Moderation
import Plivok.Ui

// The audit log: the chain's verdict, the kind filter, and the latest entries.
Item {
    id: screen
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    implicitWidth: 880
    implicitHeight: content.implicitHeight
    width: parent ? parent.width : implicitWidth

    RwDziennikEkranStan {
        id: stan
        reruvu: screen.reruvu
    }

    /// What the check button does.
    function sprawdz() { stan.sprawdz() }

    Column {
        id: content
        width: parent.width
        spacing: 24

        RwNaglowek {
            rw: screen.rw
            zdanie: stan.zdanie
            pod: stan.pod
            alarm: stan.alarm
        }

        Item {
            width: parent.width
            height: Math.max(filters.implicitHeight, check.visible ? check.implicitHeight : 0)
            RwPrzelacznik {
                id: filters
                rw: screen.rw
                anchors.verticalCenter: parent.verticalCenter
                pozycje: stan.filtry
                wybrana: stan.wybrany
                onWybierz: (id) => stan.wybierz(id)
            }
            RwPrzycisk {
                id: check
                rw: screen.rw
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: stan.pelnePrawo
                enabled: !stan.sprawdza
                rodzaj: "cichy"
                text: tx("Sprawdź łańcuch jeszcze raz")
                onClicked: stan.sprawdz()
            }
        }

        Column {
            id: table
            width: parent.width
            readonly property real whatWidth: Math.max(0, width - 56 - 110 - 110 - 3 * 12)

            RwWiersz {
                id: heads
                rw: screen.rw
                width: table.width
                glowka: true
                Repeater {
                    model: [[tx("Nr"), 56], [tx("Kiedy"), 110], [tx("Kto"), 110],
                            [tx("Co"), table.whatWidth]]
                    RwText {
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        rw: screen.rw
                        width: modelData[1]
                        text: modelData[0]
                        font.pixelSize: heads.fontSize
                        font.weight: heads.fontWeight
                        color: heads.ink
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    }
                }
            }

            Repeater {
                // A list model, so that a reload keeps the rows that stay and makes only the new ones.
                model: stan.lista
                RwWiersz {
                    id: row
                    required property string n
                    required property string kiedy
                    required property string imie
                    required property string tekst
                    rw: screen.rw
                    width: table.width
                    RwText {
                        anchors.verticalCenter: parent.verticalCenter
                        rw: screen.rw
                        width: 56
                        text: row.n
                        font.pixelSize: row.fontSize
                        color: screen.rw.tusz3
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    }
                    RwText {
                        anchors.verticalCenter: parent.verticalCenter
                        rw: screen.rw
                        width: 110
                        text: row.kiedy
                        cyfry: true
                        font.pixelSize: row.fontSize
                        color: screen.rw.tusz2
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    }
                    RwText {
                        anchors.verticalCenter: parent.verticalCenter
                        rw: screen.rw
                        width: 110
                        text: row.imie
                        font.pixelSize: row.fontSize
                        color: row.ink
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    }
                    RwText {
                        id: what
                        anchors.verticalCenter: parent.verticalCenter
                        rw: screen.rw
                        width: table.whatWidth
                        text: row.tekst
                        font.pixelSize: row.fontSize
                        color: row.ink
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Accessible.description: row.tekst
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.NoButton
                            onContainsMouseChanged: {
                                if (containsMouse) {
                                    const place = what.mapToItem(screen, 0, what.height + 4)
                                    tip.text = row.tekst
                                    tip.x = Math.max(0, Math.min(place.x, screen.width - tip.width))
                                    tip.y = place.y
                                    tip.hovering = true
                                } else if (tip.text === row.tekst) {
                                    tip.hovering = false
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    HoverTip {
        id: tip
        wrapWidth: 520
    }
}
