import QtQuick
import Plivok.Ui
import Plivok.Welcome

// One thing the first run checks: what it is, what it is for, and a check mark once it is fine.
Item {
    id: row
    property string symbol
    property string title
    property string detail
    /// "waiting", "asking", "granted" or "denied".
    property string answer: "waiting"

    readonly property bool denied: answer === "denied"
    readonly property bool granted: answer === "granted"

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(62, lines.implicitHeight + 20)
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ", " + words.text + (granted ? ", " + tx("Zgoda") : "")

    Symbol {
        id: icon
        x: 0
        width: 24
        anchors.verticalCenter: parent.verticalCenter
        name: row.symbol
        size: 18
        weight: Font.Medium
        color: Paper.ink
    }
    Column {
        id: lines
        x: icon.width + 14
        width: row.width - x - 14 - mark.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        PlainLabel {
            width: parent.width
            text: row.title
            font.pixelSize: 17
            font.weight: Font.DemiBold
            font.letterSpacing: -0.34
            color: Paper.ink
            elide: Text.ElideRight
        }
        PlainLabel {
            id: words
            objectName: "detail"
            width: parent.width
            text: row.denied ? tx("Odmówiono. Zmienisz to w\u00a0Ustawieniach systemowych.") : row.detail
            font.pixelSize: 14
            color: row.denied ? Paper.alarm : Paper.inkSoft
            wrapMode: Text.Wrap
        }
    }
    Symbol {
        id: mark
        objectName: "granted"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        name: "checkmark"
        size: 14
        weight: Font.Bold
        color: Paper.ink
        scale: row.granted ? 1 : 0.00001
        opacity: row.granted ? 1 : 0
        Accessible.name: tx("Zgoda")
        Behavior on scale { PaperAnimation { spring: CardRules.answer } }
        Behavior on opacity { PaperAnimation { spring: CardRules.answer } }
    }
}
