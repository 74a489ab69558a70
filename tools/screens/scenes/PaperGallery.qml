import QtQuick
import Plivok.Ui

// A first-run card with the deck behind it, on a neutral desk.
Rectangle {
    id: desk
    property var model: ({})

    function words(pl, en) {
        return Texts.language === "en" ? en : pl
    }

    implicitWidth: Paper.cardWidth + 80
    implicitHeight: Paper.cardHeight + 100
    color: "#d9d6ce"

    WelcomeDeck {
        x: 40
        y: 30
        under: desk.model.under || 0
    }
    PaperCard {
        x: 40
        y: 30
        spacing: 14

        PlivMark { width: 40; height: 40 }
        PlainLabel {
            width: parent.width
            text: "Plivok"
            color: Paper.ink
            font.pixelSize: 30
            font.weight: Font.Bold
        }
        PlainLabel {
            width: parent.width
            wrapMode: Text.Wrap
            color: Paper.inkSoft
            font.pixelSize: 15
            text: Texts.typeset(desk.words("Rzuć zdjęcie z telefonu, a pojawi się tu i w schowku, gotowe do wklejenia.",
                                           "Throw a photo from the phone and it lands here and on the clipboard, ready to paste."))
        }
        Rectangle {
            width: parent.width
            height: 96
            radius: 18
            color: Paper.paperDeep
            PlainLabel {
                anchors.centerIn: parent
                color: Paper.inkFaint
                font.pixelSize: 13
                text: "Anna · <b>x</b> · 🎉"
            }
        }
        PlainLabel {
            color: Paper.alarm
            font.pixelSize: 13
            text: desk.words("Nie doszło", "Did not arrive")
        }
        PaperButton { width: parent.width; text: tx("Spróbuj ponownie") }
        PaperButton { width: parent.width; kind: "quiet"; text: tx("Kopiuj do schowka") }
        PaperButton { width: parent.width; text: tx("Skopiowano"); enabled: false }
    }
}
