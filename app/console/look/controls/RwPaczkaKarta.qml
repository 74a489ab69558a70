import QtQuick
import Plivok.Console.Look

// One parcel on its way, upright: size, items, store, route and age; while it is uploaded the sent
// share rises from the bottom.
Item {
    id: card
    property RwPaleta rw: Rw.jasne
    /// The parcel's wire fields: waga, wgrane, rzeczy, droga, wiek, stan, magazyn.
    property var p: ({})
    property bool duza: false
    property var stopka: undefined

    readonly property var progress: Rw.uploadFraction(p)
    readonly property var storage: Rw.storageLabel(p.magazyn)
    readonly property real corner: duza ? 16 : 15

    width: duza ? 96 : 88
    height: duza ? 142 : 130
    // One element for a screen reader, read once: its texts below are hidden from it.
    Accessible.role: Accessible.StaticText
    Accessible.name: [size.text, items.text, storage === undefined ? "" : storage, route.text, footer.text]
                     .filter(t => t !== "").join(", ")

    RwCien {
        anchors.fill: parent
        blur: 2
        dy: 2
        radius: card.corner
    }
    RwCien {
        anchors.fill: parent
        blur: 9
        dy: 10
        radius: card.corner
    }
    Rectangle {
        anchors.fill: parent
        radius: card.corner
        color: card.rw.papier
    }
    // The sent share and its edge are slices of the card's own rounded shape, so that they keep its
    // corners: the software renderer clips to rectangles only.
    Item {
        readonly property real edge: card.height * (card.progress === undefined ? 0 : card.progress)
        anchors.fill: parent
        visible: card.progress !== undefined
        Item {
            y: card.height - parent.edge
            width: card.width
            height: parent.edge
            clip: true
            Rectangle {
                y: -parent.y
                width: card.width
                height: card.height
                radius: card.corner
                color: card.rw.papier3
            }
        }
        // The edge breaks off beside a line of text that it crosses, so that it never strikes a text out.
        Item {
            objectName: "krawedz"
            readonly property real start: {
                const top = card.height - parent.edge
                let clear = 0
                for (const text of [size, items, store, route, footer]) {
                    const y = texts.y + text.y
                    if (text.visible && top + height > y - 1 && top < y + text.height + 1)
                        clear = Math.max(clear, texts.x + text.x + text.contentWidth + 4)
                }
                return clear
            }
            x: start
            y: card.height - parent.edge
            width: Math.max(0, card.width - start)
            height: Math.min(1.5, parent.edge)
            clip: true
            Rectangle {
                x: -parent.x
                y: -parent.y
                width: card.width
                height: card.height
                radius: card.corner
                color: card.rw.tusz
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: card.corner
        color: "transparent"
        border.width: 0.5
        border.color: card.rw.kreska
    }
    Column {
        id: texts
        x: card.duza ? 11 : 10
        y: x
        width: card.width - 2 * x
        height: card.height - 2 * x
        spacing: 3
        RwText {
            id: size
            rw: card.rw
            Accessible.ignored: true
            width: parent.width
            text: Rw.bytes(card.p.waga || 0)
            cyfry: true
            font.pixelSize: card.duza ? 18 : 15
            font.weight: Font.DemiBold
            font.letterSpacing: -0.45
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: font.pixelSize * 0.7
        }
        RwText {
            id: items
            rw: card.rw
            Accessible.ignored: true
            text: Rw.itemCount(card.p.rzeczy || 0)
            font.pixelSize: 11
            color: card.rw.tusz2
        }
        Item {
            width: 1
            height: parent.height - size.height - items.height - route.height - footer.height
                    - (store.visible ? store.height + 3 : 0) - 4 * 3
        }
        RwText {
            id: store
            rw: card.rw
            Accessible.ignored: true
            visible: card.storage !== undefined
            text: visible ? card.storage : ""
            font.pixelSize: 10
            font.weight: Font.Medium
            color: card.rw.tusz3
        }
        RwText {
            id: route
            rw: card.rw
            Accessible.ignored: true
            width: parent.width
            elide: Text.ElideRight
            text: Rw.routeName(card.p.droga || "")
            font.pixelSize: 11
            font.weight: Font.Medium
            color: card.rw.tusz2
        }
        RwText {
            id: footer
            rw: card.rw
            Accessible.ignored: true
            text: card.stopka !== undefined && card.stopka !== null ? card.stopka : Rw.duration(card.p.wiek || 0)
            cyfry: true
            font.pixelSize: 10
            color: card.rw.tusz3
        }
    }
}
