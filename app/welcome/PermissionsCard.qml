import QtQuick
import Plivok.Ui
import Plivok.Welcome

// Throws come straight over the local network: the card starts listening and checks that received
// files have a place to land.
FocusScope {
    id: permissions
    property string network: "waiting"
    property string downloads: "waiting"
    signal ask

    readonly property bool ready: network === "waiting" && downloads === "waiting"
    readonly property bool asking: network === "asking" || downloads === "asking"

    implicitWidth: Paper.cardWidth
    implicitHeight: Paper.cardHeight
    focus: true
    Keys.onReturnPressed: if (ready) permissions.ask()
    Keys.onEnterPressed: if (ready) permissions.ask()

    PaperCard {
        Item {
            width: parent.width
            height: parent.height

            Column {
                width: parent.width

                CardTitle { text: tx("Rzuty lecą prosto na\u00a0tego Maca.") }
                Item { width: 1; height: 14 }
                CardBody { text: tx("Przez Twoje Wi-Fi, bez internetu po drodze. macOS zapyta teraz o\u00a0dwie zgody.") }
                Item { width: 1; height: 20 }
                Rectangle {
                    width: parent.width
                    height: rows.implicitHeight + 4
                    radius: 18
                    color: Paper.paperDeep

                    Column {
                        id: rows
                        x: 16
                        y: 2
                        width: parent.width - 32

                        PermissionRow {
                            objectName: "network"
                            symbol: "wifi"
                            title: tx("Sieć lokalna")
                            detail: tx("iPhone znajduje tego Maca")
                            answer: permissions.network
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: Qt.rgba(Paper.ink.r, Paper.ink.g, Paper.ink.b, 0.09)
                        }
                        PermissionRow {
                            objectName: "downloads"
                            symbol: "folder"
                            title: tx("Pobrane")
                            detail: tx("tu lądują odebrane pliki")
                            answer: permissions.downloads
                        }
                    }
                }
            }
            PaperButton {
                objectName: "allow"
                anchors.bottom: parent.bottom
                width: parent.width
                kind: "ink"
                text: permissions.asking ? tx("Odpowiedz na pytania macOS") : tx("Pozwól")
                enabled: permissions.ready
                onClicked: permissions.ask()
            }
        }
    }
}
