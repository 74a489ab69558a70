import QtQuick
import Plivok.Ui

// Shows `content` made for `key` and fades to new content when the key changes, sized to the newest
// content from the first frame. The content's root takes a `key` property. A first change after none
// switches at once (see CrossfadeMemory). `animated` false makes every change land at once.
Item {
    id: fade
    property var key: null
    property Component content: null
    property bool animated: true
    property var spring: Paper.menuSpring

    property Item newest: null

    implicitHeight: newest ? newest.implicitHeight : 0
    clip: false

    CrossfadeMemory {
        id: memory
    }

    function present(fades) {
        const hasKey = key !== null && key !== undefined
        const outgoing = newest
        newest = null
        if (outgoing) {
            if (fades && animated)
                outgoing.leave()
            else {
                // Gone from view now; the object itself goes when the event loop next runs.
                outgoing.visible = false
                outgoing.destroy()
            }
        }
        if (!hasKey || content === null)
            return
        const layer = layerMaker.createObject(fade, { fading: fades && animated })
        content.createObject(layer, { key: key })
        newest = layer
        layer.arrive()
    }

    Component.onCompleted: {
        memory.start(key)
        present(false)
    }
    onKeyChanged: present(memory.change(key))

    Component {
        id: layerMaker
        Item {
            id: layer
            property bool fading: false
            property bool leaving: false
            width: fade.width
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
            height: implicitHeight
            opacity: fading ? 0 : 1
            enabled: !leaving
            Accessible.ignored: leaving

            NumberAnimation on opacity {
                id: fadeIn
                running: false
                to: 1
                duration: fade.spring.duration
                easing: fade.spring.curve
            }
            NumberAnimation on opacity {
                id: fadeOut
                running: false
                to: 0
                duration: fade.spring.duration
                easing: fade.spring.curve
                onFinished: layer.destroy()
            }
            function arrive() {
                if (fading)
                    fadeIn.start()
            }
            function leave() {
                leaving = true
                fadeIn.stop()
                fadeOut.start()
            }
            onChildrenChanged: if (children.length > 0) children[0].width = Qt.binding(() => width)
        }
    }
}
