import QtQuick
import Plivok.Ui

// The own card's QR code on a white card: what the owner shows, what flies to a person, what is copied.
Rectangle {
    id: face
    property string link
    width: 144
    height: 144
    radius: 12
    color: "white"
    QrImage {
        objectName: "qr"
        x: 8
        y: 8
        width: 128
        height: 128
        text: face.link
    }
}
