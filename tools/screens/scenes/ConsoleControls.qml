import QtQuick
import Plivok.Ui
import Plivok.Console.Look

// The console's buttons, captions, small print, boxes, switch, drum, rows and a section, on its paper.
Rectangle {
    id: desk
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne
    function words(pl, en) { return Texts.language === "en" ? en : pl }

    implicitWidth: 760
    implicitHeight: content.implicitHeight + 48
    color: rw.papier

    Column {
        id: content
        x: 24
        y: 24
        width: desk.width - 48
        spacing: 18

        Row {
            spacing: 12
            RwPrzycisk { rw: desk.rw; text: desk.words("Podpisz i wyślij", "Sign and send"); rodzaj: "tusz" }
            RwPrzycisk { rw: desk.rw; text: desk.words("Anuluj", "Cancel"); rodzaj: "cichy" }
            RwPrzycisk { rw: desk.rw; text: desk.words("Zablokuj nadawcę", "Block the sender"); rodzaj: "alarm" }
            RwPrzycisk { rw: desk.rw; text: desk.words("Wyłączony", "Disabled"); rodzaj: "cichy"; enabled: false }
        }
        Row {
            spacing: 12
            RwPrzycisk { rw: desk.rw; text: desk.words("Zaloguj kluczem", "Sign in with the key"); duzy: true }
            RwPrzycisk { rw: desk.rw; text: desk.words("Usuń konto", "Delete the account"); duzy: true; rodzaj: "alarm" }
        }
        Item {
            width: 320
            height: wide.height
            RwPrzycisk { id: wide; rw: desk.rw; text: desk.words("Pełna szerokość", "Full width"); pelny: true; rodzaj: "cichy" }
        }
        Row {
            spacing: 24
            RwEtyk { rw: desk.rw; tekst: desk.words("Urządzenie", "Device") }
            RwDrobny { rw: desk.rw; tekst: desk.words("Ostatnio widziane 12:04", "Last seen 12:04") }
            RwDrobny { rw: desk.rw; tekst: desk.words("Klucz wygasa jutro", "The key expires tomorrow"); alarm: true }
        }
        Row {
            spacing: 18
            RwPudelko {
                rw: desk.rw
                width: 320
                wiersze: [[desk.words("Urządzenie", "Device"), "A1B2-C3D4"],
                          [desk.words("Paczki", "Parcels"), Rw.number(1234, 0)],
                          [desk.words("Miejsce", "Space"), Rw.bytes(15400000000)]]
            }
            RwPudelko {
                rw: desk.rw
                width: 200
                wiersze: [[desk.words("Jeden", "One"), "1"]]
            }
        }
        RwPrzelacznik {
            rw: desk.rw
            pozycje: [{id: "otwarte", tytul: desk.words("Otwarte", "Open"), ile: 1234},
                      {id: "odwolania", tytul: desk.words("Odwołania", "Appeals"), ile: 3},
                      {id: "zamkniete", tytul: desk.words("Zamknięte", "Closed")}]
            wybrana: "odwolania"
        }
        Row {
            spacing: 18
            RwBeben { rw: desk.rw; wybrany: "24h" }
            RwBeben { rw: desk.rw; wybrany: "12m" }
        }
        RwDzial {
            rw: desk.rw
            width: 520
            tytul: desk.words("Ostatnie polecenia, ", "Recent commands, ") + Rw.periodName("24h")
            prawo: Component { RwDrobny { rw: desk.rw; tekst: desk.words("3 z 12", "3 of 12") } }
            RwWiersz {
                rw: desk.rw
                glowka: true
                width: parent.width
                RwText { rw: desk.rw; width: 200; text: desk.words("Kto", "Who"); font.pixelSize: 12; font.weight: Font.Medium; color: desk.rw.tusz3 }
                RwText { rw: desk.rw; text: desk.words("Kiedy", "When"); font.pixelSize: 12; font.weight: Font.Medium; color: desk.rw.tusz3 }
            }
            RwWiersz {
                rw: desk.rw
                width: parent.width
                RwText { rw: desk.rw; width: 200; text: Rw.routeName("www"); font.pixelSize: 13 }
                RwText { rw: desk.rw; text: Rw.duration(5400); font.pixelSize: 13 }
            }
            RwWiersz {
                rw: desk.rw
                wybrany: true
                width: parent.width
                RwText { rw: desk.rw; width: 192; text: Rw.routeName("kod"); font.pixelSize: 13 }
                RwText { rw: desk.rw; text: Rw.duration(259200); font.pixelSize: 13 }
            }
        }
        Item {
            width: 1
            height: 8
        }
        RwKartka {
            rw: desk.rw
            width: 370
            height: 180
            plaska: true
            RwEtyk { rw: desk.rw; tekst: desk.words("Płaska kartka", "A flat card") }
        }
    }
}
