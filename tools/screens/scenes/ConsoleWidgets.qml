import QtQuick
import Plivok.Ui
import Plivok.Console.Look

// The statistics screens' headline, figures, legends and waiting placeholder.
Rectangle {
    id: desk
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne
    function words(pl, en) { return Texts.language === "en" ? en : pl }

    implicitWidth: 880
    implicitHeight: content.implicitHeight + 48
    color: rw.papier

    Column {
        id: content
        x: 24
        y: 24
        width: desk.width - 48
        spacing: 18

        RwNaglowek {
            rw: desk.rw
            zdanie: desk.words("Serwer działa; w drodze: ", "The server is running; on their way: ") + Rw.parcelCount(1234)
                    + desk.words(", i nikt nie czeka dłużej niż minutę na odebranie swojej przesyłki.",
                                 ", and nobody has waited more than a minute for theirs.")
            pod: desk.words("Ostatnia zmiana ", "Last change ") + Rw.duration(5400)
        }
        RwNaglowek {
            rw: desk.rw
            zdanie: desk.words("Dysk jest prawie pełny.", "The disk is nearly full.")
            pod: desk.words("Zostało ", "Left: ") + Rw.bytes(2100000000)
            alarm: true
        }
        Row {
            spacing: 32
            RwWartosc { rw: desk.rw; tekst: Rw.bytes(15400000000); duza: true }
            RwWartosc { rw: desk.rw; tekst: Rw.parcelCount(1234) }
            RwWartosc { rw: desk.rw; tekst: Rw.autoNumber(0.5) }
            RwWartosc { rw: desk.rw; tekst: Rw.duration(90) }
        }
        Column {
            spacing: 8
            RwLegenda { rw: desk.rw; okres: "24h" }
            RwLegenda { rw: desk.rw; okres: "7d" }
            RwLegenda { rw: desk.rw; okres: "12m" }
        }
        RwCzeka { rw: desk.rw; width: parent.width }
    }
}
