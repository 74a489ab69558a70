import QtQuick
import Plivok.Ui

// Every shared control of the menu popover, on the popover's dark ground.
Rectangle {
    id: gallery
    property var model: ({})
    readonly property int count: model.count || 0

    function words(pl, en) {
        return Texts.language === "en" ? en : pl
    }

    implicitWidth: 320 * 2 + 12
    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight) + 24
    color: "#161617"

    Rectangle {
        x: 0
        y: 0
        width: 320
        height: gallery.height
        color: Paper.popover
    }
    Rectangle {
        x: 332
        y: 0
        width: 320
        height: gallery.height
        color: Paper.popover
    }

    Column {
        id: left
        x: 12
        y: 12
        width: 296
        spacing: 14

        SectionLabel { text: tx("%lld rzeczy", gallery.count) }
        IncomingRow {
            width: parent.width
            title: "IMG_2041.HEIC"
            kind: "photo"
            fraction: 0.42
            detail: "2/5 · 3.1 MB / 7.4 MB"
        }
        IncomingRow {
            width: parent.width
            title: "Wakacje w Chorwacji, wieczór nad zatoką — nagranie z drona, wersja pełna.mov"
            kind: "video"
            fraction: 0.8
            secondsLeft: 40
            detail: "1.2 GB / 1.5 GB"
            side: 50
        }
        IncomingRow {
            width: parent.width
            title: "<b>x</b>"
            kind: "text"
            fraction: 0
            detail: "%@ %1 <i>y</i>"
        }
        IncomingRow {
            width: parent.width
            title: "karta.vcf"
            kind: "card"
            fraction: 1
            detail: "1 kB"
        }
        Column {
            width: parent.width
            spacing: 8
            ProgressBar { width: parent.width; value: -0.5 }
            ProgressBar { width: parent.width; value: 0.3 }
            ProgressBar { width: parent.width; value: 1.5 }
        }
        Row {
            spacing: 8
            Thumbnail {
                side: 68
                cornerRadius: 10
                kind: "photo"
                file: "/samples/sunset.jpg"
                Badge { text: "0:42"; anchors.left: parent.left; anchors.bottom: parent.bottom }
                CopyButton { anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 4 }
            }
            Thumbnail {
                side: 68
                cornerRadius: 10
                kind: "file"
                file: "/samples/umowa.pdf"
                Badge { text: "PDF"; anchors.left: parent.left; anchors.bottom: parent.bottom }
                CopyButton { copied: true; anchors.right: parent.right; anchors.top: parent.top; anchors.margins: 4 }
            }
            Thumbnail { side: 68; cornerRadius: 10; kind: "text"; file: "/samples/notatka.txt" }
            Thumbnail {
                side: 68
                cornerRadius: 10
                kind: "photo"
                file: "/samples/gone.missing"
                Badge { text: "<b>x</b>"; anchors.left: parent.left; anchors.bottom: parent.bottom }
            }
        }
        Row {
            spacing: 8
            Glyph { symbol: "photo" }
            Glyph { symbol: "film" }
            Glyph { symbol: "text.alignleft" }
            Glyph { symbol: "doc" }
            SessionThumbnail { }
            SessionThumbnail { attachments: ["/samples/screenshot.jpg"] }
        }
    }

    Column {
        id: right
        x: 344
        y: 12
        width: 296
        spacing: 14

        Flow {
            width: parent.width
            spacing: 8
            PillButton { text: tx("Kopiuj do schowka"); prominent: true }
            PillButton { text: tx("Skopiowano") }
            PillButton { text: tx("Spróbuj ponownie"); enabled: false }
        }
        ErrorBanner {
            width: parent.width
            message: gallery.words("Serwer nie odpowiada od 8 sekund. Sprawdź połączenie z internetem i spróbuj jeszcze raz.",
                                   "The server has not answered for 8 seconds. Check the internet connection and try once more.")
        }
        ErrorBanner {
            width: parent.width
            message: "<b>x</b>"
        }
        EmptyState {
            width: parent.width
            symbol: "doc"
            text: gallery.words("Nic tu jeszcze nie ma. Rzuć coś z telefonu, a pojawi się w tym miejscu.",
                                "Nothing here yet. Throw something from the phone and it shows up here.")
        }
        SectionLabel { text: gallery.words("Przewijane", "Scrolling") }
        CappedScroll {
            width: parent.width
            maxHeight: 96
            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    width: parent ? parent.width : 0
                    height: 30
                    radius: Paper.rowRadius
                    color: index % 2 ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                    PlainLabel { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "IMG_20" + (40 + parent.index) + ".JPG" }
                }
            }
        }
        WarningCard {
            width: parent.width
            warning: gallery.model.armed === true
            PlainLabel {
                width: parent.width
                wrapMode: Text.Wrap
                text: gallery.words("Anna Nowak · @anna · ten sam klucz co wcześniej", "Anna Nowak · @anna · the same key as before")
            }
        }
        WarningCard {
            width: parent.width
            warning: true
            PlainLabel {
                width: parent.width
                wrapMode: Text.Wrap
                color: Paper.warningText
                text: gallery.words("@anna należy teraz do kogoś innego", "@anna belongs to someone else now")
            }
        }
    }
}
