import QtQuick
import Plivok.Ui

// The product's mark, in the colour of the text around it.
Symbol {
    name: "mark"
    property color tint: Paper.ink
    color: tint
    width: 18
    height: 18
    Accessible.ignored: true
}
