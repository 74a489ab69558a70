import QtQuick
import Plivok.Ui
import Plivok.Menu

// The switch between the tabs of the main screen, with a count on a segment that has one. A press,
// also of the selected segment, goes through `chosen`, which also leaves a deeper screen.
Rectangle {
    id: tabSwitch
    /// [{title, badge}]
    property var segments: []
    property int selected: 0
    property bool animated: true
    signal chosen(int index)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    radius: 8
    color: Qt.rgba(1, 1, 1, 0.07)

    Rectangle {
        id: highlight
        readonly property Item under: repeater.count > tabSwitch.selected ? repeater.itemAt(tabSwitch.selected) : null
        x: under ? row.x + under.x : 0
        y: 2
        width: under ? under.width : 0
        height: under ? under.height : 0
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.18)
        Behavior on x { enabled: tabSwitch.animated; PaperAnimation { spring: Paper.menuSpring } }
        Behavior on width { enabled: tabSwitch.animated; PaperAnimation { spring: Paper.menuSpring } }

        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.3)
        }
    }

    Row {
        id: row
        x: 2
        y: 2
        spacing: 1

        Repeater {
            id: repeater
            model: tabSwitch.segments

            KeyButton {
                id: segment
                required property var modelData
                required property int index
                readonly property bool isSelected: index === tabSwitch.selected
                name: modelData.title
                ringRadius: 6
                width: label.implicitWidth + 20
                height: label.implicitHeight + 6
                Accessible.role: Accessible.PageTab
                Accessible.checkable: true
                Accessible.checked: isSelected
                onPressed: tabSwitch.chosen(index)

                Row {
                    id: label
                    anchors.centerIn: parent
                    spacing: 5

                    PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.title
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: segment.isSelected ? "white" : Qt.rgba(1, 1, 1, 0.7)
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: (segment.modelData.badge || 0) > 0
                        width: Math.max(14, count.implicitWidth + 10)
                        height: Math.max(14, count.implicitHeight)
                        radius: height / 2
                        color: Qt.rgba(0.96, 0.62, 0.04, 1)

                        PlainLabel {
                            id: count
                            anchors.centerIn: parent
                            text: String(segment.modelData.badge || 0)
                            font.pixelSize: 10
                            font.weight: Font.Bold
                            color: "black"
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: segment.pressed()
                }
            }
        }
    }
}
