import QtQuick
import Plivok.Ui
import Plivok.Welcome

// The code the phone scans to pair, or the same link to copy. The flow moves on by itself once a
// phone is paired.
FocusScope {
    id: pair
    /// The pairing link; the well stays empty while there is none.
    property string link
    /// Where the phone's app is found; no hint without it.
    property string site
    property bool copied: false
    signal copy
    signal later

    implicitWidth: Paper.cardWidth
    implicitHeight: Paper.cardHeight
    focus: true

    // Every copy clears its own "copied" 1.5 s later, whatever came after it.
    Component {
        id: reset
        Timer {
            interval: 1500
            running: true
            onTriggered: {
                pair.copied = false;
                destroy();
            }
        }
    }

    PaperCard {
        Item {
            width: parent.width
            height: parent.height

            Column {
                width: parent.width

                Rectangle {
                    width: parent.width
                    height: 226
                    radius: 18
                    color: Paper.paperDeep

                    Rectangle {
                        anchors.centerIn: parent
                        visible: code.valid
                        width: 154 + 24
                        height: 154 + 24
                        radius: 16
                        color: "white"

                        QrImage {
                            id: code
                            objectName: "code"
                            anchors.centerIn: parent
                            width: 154
                            height: 154
                            text: pair.link
                            Accessible.role: Accessible.Graphic
                            Accessible.name: tx("Kod do sparowania")
                        }
                    }
                }
                Item { width: 1; height: 22 }
                CardTitle { text: tx("Połącz iPhone'a") }
                Item { width: 1; height: 8 }
                CardBody { text: tx("Otwórz Plivok na iPhonie i\u00a0zeskanuj ten kod.") }
                Item { width: 1; height: 6; visible: hint.visible }
                CardBody {
                    id: hint
                    visible: pair.site !== ""
                    size: 15
                    spacing: 3.3
                    color: Paper.inkFaint
                    text: tx("Plivok na iPhone'a pobierzesz z") + "\u00a0" + pair.site
                }
            }
            Row {
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 10

                PaperButton {
                    objectName: "copy"
                    width: (parent.width - parent.spacing) / 2
                    kind: "quiet"
                    text: pair.copied ? tx("Skopiowano") : tx("Kopiuj link")
                    // Until the Station has read its key there is no link, and "copied" would be untrue.
                    enabled: pair.link !== ""
                    onClicked: {
                        pair.copy();
                        pair.copied = true;
                        reset.createObject(pair);
                    }
                }
                PaperButton {
                    objectName: "later"
                    width: (parent.width - parent.spacing) / 2
                    kind: "quiet"
                    text: tx("Później")
                    onClicked: pair.later()
                }
            }
        }
    }
}
