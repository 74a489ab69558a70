import QtQuick
import Plivok.Ui

// A coding session as a tile: its first attached picture, or a prompt sign when it has none.
Item {
    id: session
    property var attachments: []
    property real side: 38

    implicitWidth: side
    implicitHeight: side

    Thumbnail {
        visible: session.attachments.length > 0
        file: session.attachments.length > 0 ? session.attachments[0] : ""
        kind: "photo"
        side: session.side
        cornerRadius: 0.2 * session.side
    }
    Glyph {
        visible: session.attachments.length === 0
        text: ">_"
        side: session.side
    }
}
