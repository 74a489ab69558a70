import QtQuick
import Plivok.Ui
import Plivok.Welcome

// The welcome panel's content: the card of the current step in front of the deck of those still due.
// Going from flick to paste keeps the same card; every other change of step sends the card into the
// icon and raises the next one from the deck.
Item {
    id: root
    required property MacWelcomeFlow flow
    required property WelcomeStage stage

    readonly property string identity: flow.step === "paste" ? "flick" : flow.step
    property var current: null

    WelcomeDeck {
        x: 70
        y: root.stage.top
        under: root.flow.step === "" ? 0 : root.flow.stepsLeft
        opacity: root.stage.shown ? 1 : 0
        // Coming out it follows the show's spring, going away the put-away's.
        Behavior on opacity { PaperAnimation { spring: root.stage.shown ? Paper.pop : Paper.settle } }
    }
    Item {
        id: cards
        objectName: "cards"
        x: 70
        y: root.stage.top
        width: Paper.cardWidth
        height: Paper.cardHeight
    }

    Component {
        id: homeCard
        HomeCard {
            onLaunchAtLogin: root.flow.launchAtLogin()
            onLater: root.flow.advance()
        }
    }
    Component {
        id: permissionsCard
        PermissionsCard {
            network: root.flow.network
            downloads: root.flow.downloads
            onAsk: root.flow.askPermissions()
        }
    }
    Component {
        id: pairCard
        PairCard {
            link: root.flow.pairingLink
            site: root.flow.phoneSite
            onCopy: root.flow.copyLink()
            onLater: root.flow.advance()
        }
    }
    Component {
        id: flickCard
        FlickCard {
            pairedName: root.flow.pairedName
            arrived: root.flow.arrived
            kind: root.flow.arrivalKind === "" ? "file" : root.flow.arrivalKind
            file: root.flow.arrivalFile
            arrivalText: root.flow.arrivalText
            onLater: root.flow.advance()
            onDone: root.flow.finishFromPaste()
        }
    }
    Component {
        id: flight
        CardFlight {}
    }

    function cardFor(identity) {
        switch (identity) {
        case "home":
            return homeCard;
        case "permissions":
            return permissionsCard;
        case "pair":
            return pairCard;
        case "flick":
            return flickCard;
        }
        return null;
    }

    function sync() {
        const wanted = root.stage.shown ? root.identity : "";
        if (current && current.identity === wanted)
            return;
        if (current) {
            current.leave();
            current = null;
        }
        const card = cardFor(wanted);
        if (!card)
            return;
        current = flight.createObject(cards, {
            objectName: "card-" + wanted,
            identity: wanted,
            content: card,
            entrance: Paper.reduceMotion ? "fade" : (root.stage.fromIcon ? "icon" : "deck"),
            anchor: root.stage.anchor,
            rise: root.stage.rise,
            above: root.stage.above
        });
    }

    Connections {
        target: root.flow
        function onStepChanged() { root.sync() }
    }
    Connections {
        target: root.stage
        function onShownChanged() { root.sync() }
    }
    Component.onCompleted: sync()
}
