import QtQuick
import Plivok.Ui
import Plivok.Welcome

// The installer's one card: the mark, the promise, and the install, update or downgrade it offers.
// Throwing the card upwards installs too. The installer owns the mode; the card only shows it.
FocusScope {
    id: hello
    /// "ready", "working" or "failed".
    property string mode: "ready"
    /// Shown as it is when the mode is "failed".
    property string message
    /// The version installed already; empty for a first install.
    property string replaces
    property bool downgrade: false
    signal install
    signal close

    readonly property bool working: mode === "working"
    property real drag: 0
    property bool dragging: false

    implicitWidth: Paper.cardWidth
    implicitHeight: Paper.cardHeight
    focus: true
    Keys.onReturnPressed: if (!working) hello.install()
    Keys.onEnterPressed: if (!working) hello.install()

    Behavior on drag {
        enabled: !hello.dragging
        PaperAnimation { spring: CardRules.throwBack }
    }

    PaperCard {
        id: card
        transform: [
            Rotation {
                origin.x: card.width / 2
                origin.y: card.height
                angle: hello.drag / 90
            },
            Translate { y: hello.drag }
        ]

        Item {
            width: parent.width
            height: parent.height

            // The throw: the card follows an upward drag and holds back a downward one.
            MouseArea {
                id: throwArea
                property real startX: 0
                property real startY: 0
                property real lastY: 0
                property real lastTime: 0
                property real velocity: 0
                property bool moved: false

                anchors.fill: parent
                enabled: !hello.working
                preventStealing: true
                onPressed: function (mouse) {
                    const at = mapToItem(hello, mouse.x, mouse.y);
                    startX = at.x;
                    startY = at.y;
                    lastY = at.y;
                    lastTime = Date.now();
                    velocity = 0;
                    moved = false;
                }
                onPositionChanged: function (mouse) {
                    const at = mapToItem(hello, mouse.x, mouse.y);
                    const t = at.y - startY;
                    // A drag starts once the pointer went 10 in any direction; only its height counts.
                    if (!moved && Math.hypot(at.x - startX, t) < 10)
                        return;
                    moved = true;
                    hello.dragging = true;
                    const now = Date.now();
                    if (now > lastTime)
                        velocity = (at.y - lastY) / ((now - lastTime) / 1000);
                    lastY = at.y;
                    lastTime = now;
                    hello.drag = CardRules.follow(t);
                }
                onReleased: function (mouse) {
                    if (moved) {
                        const t = mapToItem(hello, mouse.x, mouse.y).y - startY;
                        const still = Date.now() - lastTime > 80;
                        if (CardRules.throws(t, CardRules.predictedEnd(t, still ? 0 : velocity)))
                            hello.install();
                    }
                    moved = false;
                    hello.dragging = false;
                    hello.drag = 0;
                }
                onCanceled: {
                    moved = false;
                    hello.dragging = false;
                    hello.drag = 0;
                }
            }

            Row {
                spacing: 8
                height: 28
                Accessible.role: Accessible.StaticText
                Accessible.name: "Plivok"

                PlivMark {
                    width: 28
                    height: 28
                    size: 28
                    anchors.verticalCenter: parent.verticalCenter
                }
                PlainLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Plivok"
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.55
                    color: Paper.ink
                }
            }

            Column {
                anchors.bottom: parent.bottom
                width: parent.width

                Column {
                    width: parent.width
                    spacing: -15
                    Accessible.role: Accessible.Heading
                    Accessible.name: CardRules.throwTitle() + " " + CardRules.pasteTitle()

                    BigTitle { text: CardRules.throwTitle() }
                    BigTitle { text: CardRules.pasteTitle() }
                }
                Item { width: 1; height: 14 }
                CardBody {
                    text: tx("Rzucasz zdjęcie albo plik z\u00a0iPhone'a w\u00a0górę, a\u00a0na Macu wklejasz je jak skopiowane.")
                }
                Item { width: 1; height: 24 }
                PaperButton {
                    objectName: "install"
                    width: parent.width
                    kind: "ink"
                    text: CardRules.installButton(hello.replaces, hello.downgrade)
                    enabled: !hello.working
                    onClicked: hello.install()
                }
                Item { width: 1; height: 12 }
                PlainLabel {
                    objectName: "status"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 18
                    color: hello.mode === "failed" ? Paper.alarm : Paper.inkFaint
                    text: hello.mode === "failed" ? hello.message
                                                  : CardRules.installStatus(hello.replaces, hello.downgrade)
                }
            }

            // Leaves without installing; out of reach while the installation runs.
            Item {
                objectName: "close"
                // 16 from the card's top and trailing edges, which lie 28 outside this column.
                x: parent.width + 28 - 16 - 26
                y: 16 - 28
                width: 26
                height: 26
                opacity: hello.working ? 0 : 1
                enabled: !hello.working
                activeFocusOnTab: true
                Keys.onSpacePressed: hello.close()
                Keys.onReturnPressed: hello.close()
                Keys.onEnterPressed: hello.close()
                Accessible.role: Accessible.Button
                Accessible.name: tx("Zamknij")
                Accessible.focusable: true
                Accessible.onPressAction: if (enabled) hello.close()

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: Qt.rgba(Paper.ink.r, Paper.ink.g, Paper.ink.b, 0.07)
                    border.width: parent.activeFocus ? 2 : 0
                    border.color: Qt.rgba(Paper.ink.r, Paper.ink.g, Paper.ink.b, 0.45)
                }
                Symbol {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 10
                    weight: Font.Bold
                    color: Paper.inkSoft
                }
                MouseArea {
                    id: closeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: hello.close()
                }
                HoverTip {
                    y: parent.height + 4
                    text: tx("Zamknij")
                    hovering: closeArea.containsMouse
                }
            }
        }
    }
}
