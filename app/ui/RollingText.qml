import QtQuick
import Plivok.Ui

// A label whose changes roll upwards, the old text leaving above as the new comes in from below, on
// the digits' spring. Keeps its full width, so it is never cut.
Item {
    id: rolling
    property string text
    property alias font: current.font
    property alias color: current.color

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    baselineOffset: current.baselineOffset
    clip: true

    property string shown: text
    onTextChanged: {
        if (text === shown)
            return
        previous.text = shown
        shown = text
        roll.restart()
    }

    PlainLabel {
        id: previous
        font: current.font
        color: current.color
        opacity: 0
    }
    PlainLabel {
        id: current
        text: rolling.shown
    }

    ParallelAnimation {
        id: roll
        NumberAnimation { target: previous; property: "y"; from: 0; to: -rolling.height; duration: Paper.digits.duration; easing: Paper.digits.curve }
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: Paper.digits.duration; easing: Paper.digits.curve }
        NumberAnimation { target: current; property: "y"; from: rolling.height; to: 0; duration: Paper.digits.duration; easing: Paper.digits.curve }
    }
}
