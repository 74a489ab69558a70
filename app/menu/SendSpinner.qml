import QtQuick
import Plivok.Ui

// A small turning arc while something is being prepared; still when motion is reduced.
Item {
    id: spinner
    implicitWidth: 16
    implicitHeight: 16

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const g = getContext("2d")
            g.reset()
            g.lineWidth = 2
            g.lineCap = "round"
            g.strokeStyle = Qt.rgba(1, 1, 1, 0.2)
            g.beginPath()
            g.arc(width / 2, height / 2, width / 2 - 1.5, 0, 2 * Math.PI)
            g.stroke()
            g.strokeStyle = Qt.rgba(1, 1, 1, 0.85)
            g.beginPath()
            g.arc(width / 2, height / 2, width / 2 - 1.5, -Math.PI / 2, Math.PI / 6)
            g.stroke()
        }
        RotationAnimator on rotation {
            running: !Paper.reduceMotion && spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
