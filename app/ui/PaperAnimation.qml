import QtQuick
import Plivok.Ui

// A property animation that follows one of the look's springs (a short ease when motion is reduced):
// Behavior on x { PaperAnimation { spring: Paper.menuSpring } }
NumberAnimation {
    property var spring: Paper.menuSpring
    duration: spring.duration
    easing: spring.curve
}
