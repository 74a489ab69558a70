import QtQuick
import Plivok.Ui
import Plivok.Menu

// The send screen: what is about to go (or the last notice), the recipients, and the sendings under
// way. Everything comes from the panel's model; only hovering is kept here.
Column {
    id: view
    property SendPanel send: null
    signal shipmentMenu(var target, real x, real y, string id)

    width: 292
    spacing: 0

    SendHint {
        visible: view.send !== null && view.send.block === "notice"
        text: view.send ? view.send.notice : ""
    }
    Column {
        visible: view.send !== null && view.send.block === "draft"
        width: 292
        DraftCard {
            draft: view.send ? view.send.draft : ({})
        }
        Item {
            width: 1
            height: view.send && view.send.canSend ? 8 : 4
        }
        SendHint {
            visible: view.send !== null && (!view.send.canSend || view.send.targets.length === 0)
            text: tx("Otwórz Plivok na iPhonie przy tym Macu")
        }
        Column {
            id: targets
            visible: view.send !== null && view.send.canSend
            width: 292
            spacing: 1
            // Recipients wait while something is being prepared.
            enabled: view.send !== null && !view.send.draft.preparing
            Repeater {
                model: view.send && view.send.canSend ? view.send.targets : []
                TargetRow {
                    required property var modelData
                    target: modelData
                    onChosen: view.send.send(modelData.id)
                }
            }
        }
    }
    Column {
        visible: view.send !== null && view.send.shipments.length > 0
        width: 292
        Item {
            visible: view.send !== null && view.send.caption
            width: 1
            height: 14
        }
        SectionLabel {
            visible: view.send !== null && view.send.caption
            text: tx("W drodze")
        }
        Item {
            visible: view.send !== null && view.send.caption
            width: 1
            height: 4
        }
        CappedScroll {
            id: scroll
            width: 292
            maxHeight: 220
            Column {
                width: 292
                spacing: 2
                Repeater {
                    model: view.send ? view.send.shipments : []
                    ShipmentRow {
                        required property var modelData
                        // Clear of the scroll indicator once the list scrolls.
                        width: scroll.scrolls ? 284 : 292
                        shipment: modelData
                        onRetry: view.send.retry(modelData.id)
                        onContextMenu: (x, y) => { if (modelData.removable) view.shipmentMenu(this, x, y, modelData.id) }
                    }
                }
            }
        }
    }
}
