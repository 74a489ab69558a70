import QtQuick
import Plivok.Ui

// Stacks its children at the top-leading corner and takes the height of the child whose `layerKey`
// is `current`: children carry `property var layerKey`. Others keep their own height.
Item {
    id: stack
    property var current: null

    implicitHeight: Rules.layerHeight(current, measured())

    function measured() {
        const list = []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            list.push({ layer: child.layerKey, height: child.implicitHeight })
        }
        return list
    }
}
