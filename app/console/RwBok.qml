import QtQuick
import Plivok.Console

// The sidebar: the server, the screens the operator may open, and who is signed in with which key.
Rectangle {
    id: side
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne

    radius: 14
    color: rw.papier2
    border.width: 0.5
    border.color: rw.kreska
}
