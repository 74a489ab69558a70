import QtQuick
import Plivok.Ui
import Plivok.Welcome

// One first-run card in one of its states, on the deck of the cards still due, on a neutral desk.
Rectangle {
    id: desk
    property var model: ({})

    implicitWidth: Paper.cardWidth + 140
    implicitHeight: Paper.cardHeight + 130
    color: "#d9d6ce"

    WelcomeDeck {
        x: 70
        y: 40
        under: desk.model.under || 0
    }
    SoftShadow {
        x: 70 - 28
        y: 40 - 28 + 22
        width: Paper.cardWidth + 56
        height: Paper.cardHeight + 56
        blur: 28
        cornerRadius: Paper.cardRadius
        color: Qt.rgba(0, 0, 0, 0.3)
    }
    Loader {
        x: 70
        y: 40
        sourceComponent: {
            switch (desk.model.card) {
            case "hello":
                return hello;
            case "home":
                return home;
            case "permissions":
                return permissions;
            case "pair":
                return pair;
            }
            return flick;
        }
    }

    Component {
        id: hello
        HelloCard {
            mode: desk.model.mode || "ready"
            // Looked up here, in the scene's language, as the installer words its failures.
            message: desk.model.message ? tx(desk.model.message, desk.model.messageArg || "") : ""
            replaces: desk.model.replaces || ""
            downgrade: desk.model.downgrade || false
        }
    }
    Component {
        id: home
        HomeCard {}
    }
    Component {
        id: permissions
        PermissionsCard {
            network: desk.model.network || "waiting"
            downloads: desk.model.downloads || "waiting"
        }
    }
    Component {
        id: pair
        PairCard {
            link: desk.model.link || ""
            site: desk.model.site || ""
            copied: desk.model.copied || false
        }
    }
    Component {
        id: flick
        FlickCard {
            pairedName: desk.model.phone || "iPhone"
            arrived: desk.model.arrived || false
            kind: desk.model.kind || "file"
            file: desk.model.file || ""
            arrivalText: arrived ? CardRules.arrivalText(kind, desk.model.outside || false) : ""
        }
    }
}
