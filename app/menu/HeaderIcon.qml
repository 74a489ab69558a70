import QtQuick
import Plivok.Ui
import Plivok.Menu

// The symbol on the header's icon buttons.
Item {
    property string symbol
    implicitWidth: 26
    implicitHeight: 26

    Symbol {
        anchors.centerIn: parent
        name: parent.symbol
        size: 13
        weight: Font.DemiBold
        color: Paper.secondary
    }
}
