import QtQuick
import Plivok.Console

// Not drawn yet.
Item {
    property Reruvu reruvu
    property RwPaleta rw: Rw.jasne
}
