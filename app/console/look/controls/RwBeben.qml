import QtQuick
import Plivok.Console.Look
import Plivok.Ui

// The period drum: five labels slide under a fixed marker; a click or the arrow keys ask for a period,
// and the drum shows whatever `wybrany` it is given back.
Item {
    id: drum
    property RwPaleta rw: Rw.jasne
    property string wybrany
    signal wybierz(string key)

    readonly property int index: Rw.drumIndex(wybrany)
    property real shown: index
    Behavior on shown { PaperAnimation { spring: Rw.beben } }

    width: 300
    height: 32

    activeFocusOnTab: true
    function step(by) {
        const key = Rw.drumStep(wybrany, by)
        if (key !== undefined)
            drum.wybierz(key)
    }
    Keys.onLeftPressed: step(-1)
    Keys.onRightPressed: step(1)

    Accessible.role: Accessible.Slider
    /// The chosen label, which a screen reader reads as the drum's value. The desktop's bridge carries
    /// only numbers as values, so the name says the label too.
    readonly property string value: Rw.zakresy[index].label
    Accessible.name: tx("Zakres czasu: %@", value)
    Accessible.onIncreaseAction: step(1)
    Accessible.onDecreaseAction: step(-1)

    // The well clips the labels that slide out of it; the focus ring lies outside it.
    Rectangle {
        id: well
        anchors.fill: parent
        radius: 9
        color: drum.rw.papier2
        border.width: 0.5
        border.color: drum.rw.kreska
        clip: true

        Item {
            anchors.centerIn: parent
            width: 76
            height: 26
            RwCien {
                anchors.fill: parent
                blur: 1
                dy: 1
                radius: 7
            }
            Rectangle {
                anchors.fill: parent
                radius: 7
                color: drum.rw.papier
                border.width: 0.5
                border.color: drum.rw.kreska
            }
        }
        Repeater {
            model: Rw.zakresy
            RwText {
                required property var modelData
                required property int index
                readonly property var place: Rw.drumPlace(index - drum.shown)
                rw: drum.rw
                x: (drum.width - width) / 2 + place.dx
                anchors.verticalCenter: parent.verticalCenter
                scale: place.scale
                opacity: place.opacity
                text: modelData.label
                cyfry: true
                font.pixelSize: 13
                font.weight: index === drum.index ? Font.DemiBold : Font.Medium
                Accessible.ignored: true
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: {
                        drum.forceActiveFocus(Qt.MouseFocusReason)
                        drum.wybierz(modelData.key)
                    }
                }
            }
        }
    }
    RwObwodka {
        rw: drum.rw
        zaokraglenie: 12
    }
}
