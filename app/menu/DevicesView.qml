import QtQuick
import Plivok.Ui
import Plivok.Menu

// What is paired with this computer: the phones and tablets, the way to add one, and the coding agents
// paired over the relay. While a new device waits for its first connection the screen fades to its
// code.
Crossfade {
    id: devices
    property MenuModel menu: null
    signal contextMenu(Item target, real x, real y, string deviceId)
    signal agentMenu(Item row, real x, real y)

    // A plain flag, so that a change of the hub that leaves it as it was makes no new page, and every row
    // keeps its state.
    readonly property bool waiting: menu !== null && menu.pendingLink !== ""

    width: 292
    key: waiting
    content: Component {
        Item {
            id: page
            property var key
            implicitHeight: key ? pairing.implicitHeight : list.implicitHeight

            PairingView {
                id: pairing
                visible: page.key === true
                width: parent.width
                menu: devices.menu
                link: devices.menu ? devices.menu.pendingLink : ""
                newDevice: true
            }
            Column {
                id: list
                visible: page.key !== true
                width: parent.width
                spacing: 2

                Repeater {
                    model: devices.menu ? devices.menu.devices : []

                    ListRow {
                        id: deviceRow
                        required property var modelData
                        width: list.width
                        symbol: modelData.symbol
                        title: modelData.name
                        action: tx("Odłącz")
                        onPerform: devices.menu.removeDevice(modelData.id)
                        onContextMenu: (x, y) => devices.contextMenu(deviceRow, x, y, modelData.id)
                    }
                }
                KeyButton {
                    id: add
                    width: list.width
                    height: addLabel.implicitHeight + 12
                    ringRadius: Paper.rowRadius
                    name: tx("Dodaj iPhone'a lub iPada")
                    onPressed: devices.menu.beginPairing()

                    Row {
                        id: addLabel
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Item {
                            width: 20
                            height: words.implicitHeight
                            Symbol {
                                anchors.centerIn: parent
                                name: "plus"
                                size: 13
                                weight: Font.Medium
                                color: Paper.secondary
                            }
                        }
                        PlainLabel {
                            id: words
                            text: tx("Dodaj iPhone'a lub iPada")
                            font.pixelSize: 13
                            color: Paper.secondary
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: add.pressed()
                    }
                }
                Column {
                    visible: agents.count > 0
                    width: list.width
                    topPadding: 8
                    spacing: 2

                    Repeater {
                        id: agents
                        model: devices.menu ? devices.menu.agents : null

                        // Kept by the agent's id across changes of the hub, so an armed row stays armed.
                        AgentRow {
                            id: agentRow
                            required property var model
                            width: list.width
                            agentName: model.name
                            gone: model.gone
                            onDisconnect: devices.menu.disconnectAgent(model.agentId)
                            onContextMenu: (x, y) => devices.agentMenu(agentRow, x, y)
                        }
                    }
                }
            }
        }
    }
}
