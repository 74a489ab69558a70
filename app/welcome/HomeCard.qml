import QtQuick
import Plivok.Ui
import Plivok.Welcome

// Where Plivok lives, and the start at login so that a throw always finds it.
FocusScope {
    id: home
    signal launchAtLogin
    signal later

    implicitWidth: Paper.cardWidth
    implicitHeight: Paper.cardHeight
    focus: true
    Keys.onReturnPressed: home.launchAtLogin()
    Keys.onEnterPressed: home.launchAtLogin()

    PaperCard {
        Item {
            width: parent.width
            height: parent.height

            Column {
                width: parent.width

                CardTitle { text: tx("Tu mieszka Plivok.") }
                Item { width: 1; height: 14 }
                CardBody {
                    text: tx("Bez okna i\u00a0bez ikony w\u00a0Docku. Wszystko, co rzucisz z\u00a0iPhone'a, wyskoczy spod tej ikony.")
                }
                Item { width: 1; height: 12 }
                CardBody { text: tx("Niech startuje razem z\u00a0Makiem, żeby rzut zawsze miał dokąd polecieć.") }
            }
            Column {
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 10

                PaperButton {
                    objectName: "launchAtLogin"
                    width: parent.width
                    kind: "ink"
                    text: tx("Uruchamiaj przy logowaniu")
                    onClicked: home.launchAtLogin()
                }
                PaperButton {
                    objectName: "later"
                    width: parent.width
                    kind: "quiet"
                    text: tx("Nie teraz")
                    onClicked: home.later()
                }
            }
        }
    }
}
