import QtQuick
import Plivok.Ui
import Plivok.Welcome

// One card of the welcome panel on its way: it comes out of the icon or rises from the deck, and it
// leaves by shrinking into the icon; with reduced motion it only fades. A focus scope that takes the
// keyboard for the card it carries only once the card has come to rest, so that a key meant for the card
// before never lands on one the owner has not seen yet.
FocusScope {
    id: flight
    property string identity
    property Component content
    /// How it comes in: "icon", "deck" or "fade".
    property string entrance: "deck"
    property real anchor: 0.5
    property real rise: 26
    /// The card stands above the icon, so the icon lies under its bottom edge.
    property bool above: false
    property bool leaving: false
    property bool settled: false
    /// The card stands still where it belongs and takes keys.
    property bool arrived: false

    readonly property string pose: leaving ? (Paper.reduceMotion ? "fade" : "icon") : (settled ? "rest" : entrance)
    readonly property var icon: Rules.intoIcon(pose === "icon", rise)
    readonly property var deck: Rules.deckLayer(1, pose === "deck" ? 1 : 0)
    readonly property var spring: entrance === "icon" && !leaving ? Paper.pop : Paper.settle
    readonly property bool fromDeck: entrance === "deck" && !leaving

    property real flyScale: pose === "deck" ? deck.scale : icon.scale
    property real flyDy: pose === "deck" ? deck.dy : (above ? -icon.dy : icon.dy)
    opacity: pose === "fade" ? 0 : icon.opacity

    width: Paper.cardWidth
    height: Paper.cardHeight

    Behavior on flyScale { PaperAnimation { spring: flight.spring } }
    Behavior on flyDy { PaperAnimation { spring: flight.spring } }
    Behavior on opacity { PaperAnimation { spring: flight.spring } }

    transform: [
        Scale {
            origin.x: flight.fromDeck ? flight.width / 2 : flight.anchor * flight.width
            origin.y: flight.fromDeck || flight.above ? flight.height : 0
            xScale: flight.flyScale
            yScale: flight.flyScale
        },
        Translate { y: flight.flyDy }
    ]

    function leave() {
        leaving = true;
        arrived = false;
        arrival.stop();
        enabled = false;
        gone.interval = Math.max(Paper.settle.duration, 1);
        gone.start();
    }

    Timer {
        id: gone
        onTriggered: flight.destroy()
    }
    // The entrance runs on the spring chosen above and is over once its time has passed.
    Timer {
        id: arrival
        interval: Math.max(flight.spring.duration, 1)
        onTriggered: {
            flight.arrived = true;
            flight.forceActiveFocus();
        }
    }

    SoftShadow {
        anchors.fill: parent
        anchors.margins: -28
        anchors.topMargin: -28 + 22
        anchors.bottomMargin: -28 - 22
        blur: 28
        cornerRadius: Paper.cardRadius
        color: Qt.rgba(0, 0, 0, 0.3)
    }
    Loader {
        id: loader
        anchors.fill: parent
        focus: true
        sourceComponent: flight.content
    }

    Component.onCompleted: {
        settled = true;
        arrival.start();
    }
}
