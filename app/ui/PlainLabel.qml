import QtQuick
import Plivok.Ui

// Every text of the interface goes through here: plain text always, so a name that looks like markup
// shows as it is; the look's font and colour unless the caller chooses.
Text {
    textFormat: Text.PlainText
    font.family: Paper.family
    font.pixelSize: 13
    color: "white"
    elide: Text.ElideNone
}
