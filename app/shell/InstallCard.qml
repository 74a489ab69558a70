import QtQuick
import Plivok.Ui

// The installer's card: the mark, the promise, and the install, update or downgrade it offers. The
// installer owns the mode; the card only shows it and passes the two actions on.
Item {
    id: card
    /// "ready", "working" or "failed".
    property string mode: "ready"
    property string message
    /// The version installed already; empty for a first install.
    property string replaces
    property bool downgrade: false
    signal install
    signal close

    readonly property bool working: mode === "working"
    readonly property bool update: replaces !== ""

    implicitWidth: Paper.cardWidth
    implicitHeight: Paper.cardHeight
    focus: true
    Keys.onReturnPressed: if (!working) card.install()
    Keys.onEnterPressed: if (!working) card.install()

    PaperCard {
        Item {
            width: parent.width
            height: parent.height

            Row {
                spacing: 8
                height: 28
                Accessible.role: Accessible.StaticText
                Accessible.name: "Plivok"

                PlivMark {
                    width: 28
                    height: 28
                    anchors.verticalCenter: parent.verticalCenter
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Plivok"
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.55
                    color: Paper.ink
                }
            }

            Column {
                anchors.bottom: parent.bottom
                width: parent.width

                Column {
                    width: parent.width
                    spacing: -15
                    Accessible.role: Accessible.Heading
                    Accessible.name: first.text + " " + second.text

                    Repeater {
                        model: 2
                        PlainLabel {
                            required property int index
                            width: parent.width
                            text: index === 0 ? tx("Machnij.") : tx("⌘V.")
                            font.pixelSize: 66
                            font.weight: Font.Bold
                            font.letterSpacing: -3.3
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 46
                            color: Paper.ink
                            Accessible.ignored: true
                        }
                    }
                    PlainLabel { id: first; visible: false; text: tx("Machnij.") }
                    PlainLabel { id: second; visible: false; text: tx("⌘V.") }
                }
                Item { width: 1; height: 14 }
                PlainLabel {
                    width: parent.width
                    wrapMode: Text.Wrap
                    font.pixelSize: 17
                    font.letterSpacing: -0.17
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 24
                    color: Paper.inkSoft
                    text: tx("Rzucasz zdjęcie albo plik z\u00a0iPhone'a w\u00a0górę, a\u00a0na Macu wklejasz je jak skopiowane.")
                }
                Item { width: 1; height: 24 }
                PaperButton {
                    objectName: "install"
                    width: parent.width
                    kind: "ink"
                    text: !card.update ? tx("Zainstaluj") : card.downgrade ? tx("Zastąp starszą wersją") : tx("Zaktualizuj")
                    enabled: !card.working
                    onClicked: card.install()
                }
                Item { width: 1; height: 12 }
                PlainLabel {
                    objectName: "status"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 18
                    color: card.mode === "failed" ? Paper.alarm : Paper.inkFaint
                    text: card.mode === "failed" ? card.message
                        : !card.update ? tx("Plivok przeniesie się do Aplikacji i\u00a0zamieszka w\u00a0pasku menu.")
                        : card.downgrade ? tx("W\u00a0Aplikacjach jest nowsza wersja %@. Zastąpisz ją starszą, a\u00a0nowsza trafi do Kosza.", card.replaces)
                        : tx("Zastąpi wersję %@ w\u00a0Aplikacjach. Poprzednia trafi do Kosza.", card.replaces)
                }
            }

            // Leaves without installing; out of reach while the installation runs.
            Item {
                objectName: "close"
                x: parent.width + 28 - 16 - 26
                y: 16 - 28
                width: 26
                height: 26
                opacity: card.working ? 0 : 1
                enabled: !card.working
                Accessible.role: Accessible.Button
                Accessible.name: tx("Zamknij")
                Accessible.onPressAction: if (enabled) card.close()

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(Paper.ink.r, Paper.ink.g, Paper.ink.b, 0.07)
                }
                PlainLabel {
                    anchors.centerIn: parent
                    text: "×"
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Paper.inkSoft
                    Accessible.ignored: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: card.close()
                }
            }
        }
    }
}
