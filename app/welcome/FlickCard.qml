import QtQuick
import Plivok.Ui
import Plivok.Welcome

// The last card: throw something up from the phone; once it is here, paste it.
FocusScope {
    id: flick
    property string pairedName: "iPhone"
    property bool arrived: false
    property string kind: "file"
    property string file
    /// What the card says about the first item once it is here.
    property string arrivalText
    signal later
    signal done

    implicitWidth: Paper.cardWidth
    implicitHeight: Paper.cardHeight
    focus: true
    Keys.onReturnPressed: if (arrived) flick.done()
    Keys.onEnterPressed: if (arrived) flick.done()

    PaperCard {
        Item {
            width: parent.width
            height: parent.height

            Column {
                width: parent.width

                Row {
                    height: 22
                    spacing: 7
                    Accessible.role: Accessible.StaticText
                    Accessible.name: flick.pairedName

                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "iphone"
                        size: 15
                        weight: Font.Medium
                        color: Paper.inkSoft
                    }
                    PlainLabel {
                        objectName: "phone"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 280)
                        text: flick.pairedName
                        font.pixelSize: 15
                        font.weight: Font.Medium
                        color: Paper.inkSoft
                        elide: Text.ElideRight
                    }
                }
                Item { width: 1; height: 16 }
                Rectangle {
                    width: parent.width
                    height: 200
                    radius: 18
                    color: Paper.paperDeep
                    clip: true

                    ThingSlot {
                        anchors.fill: parent
                        arrived: flick.arrived
                        kind: flick.kind
                        file: flick.file
                    }
                }
            }
            Column {
                anchors.bottom: parent.bottom
                width: parent.width

                BigTitle {
                    objectName: "title"
                    text: flick.arrived ? CardRules.pasteTitle() : CardRules.throwTitle()
                    Accessible.role: Accessible.Heading
                }
                Item { width: 1; height: 16 }
                CardBody {
                    objectName: "body"
                    text: flick.arrived ? flick.arrivalText
                                        : tx("Otwórz Plivok na iPhonie i\u00a0rzuć zdjęcie w\u00a0górę.")
                }
                Item { width: 1; height: flick.arrived ? 20 : 14 }
                PaperButton {
                    objectName: flick.arrived ? "done" : "later"
                    width: parent.width
                    kind: flick.arrived ? "ink" : "quiet"
                    text: flick.arrived ? tx("Gotowe") : tx("Później")
                    onClicked: flick.arrived ? flick.done() : flick.later()
                }
            }
        }
    }
}
