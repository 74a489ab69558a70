import QtQuick
import Plivok.Ui
import Plivok.Console.Look

// The moderation screens' form pieces: fields, command rows, two columns of list entries and details,
// and the six-word grid with six, four and no words.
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
        spacing: 20

        Row {
            spacing: 12
            RwPole { rw: desk.rw; szer: 260; podpowiedz: desk.words("Konto, urządzenie albo @nazwa", "Account, device or @name") }
            RwPole { rw: desk.rw; szer: 200; text: desk.words("spam z kodów", "spam by code") }
            RwPole { rw: desk.rw; szer: 320; mono: true; text: "Vr3n8QpZ0aLkT4xq2Hs9" }
        }
        RwPole {
            rw: desk.rw
            podpowiedz: desk.words("Powód, który zobaczy dziennik", "The reason the log will show")
        }

        RwDwieKolumny {
            width: parent.width
            szer: 300
            lewa: Column {
                width: parent.width
                spacing: 2
                RwPozycja { rw: desk.rw; width: parent.width; tytul: "@ksiegarnia"; pod: desk.words("podobna do @księgarnia", "like @księgarnia"); prawo: "14:05"; wybrana: true }
                RwPozycja { rw: desk.rw; width: parent.width; tytul: "@sklep"; prawo: "3" }
                RwPozycja { rw: desk.rw; width: parent.width; tytul: "@bardzo_dluga_nazwa_ktora_sie_nie_miesci_w_wierszu_listy"; pod: desk.words("zgłoszona dwa razy w ciągu ostatniej godziny przez różne osoby", "reported twice in the last hour by different people") }
                RwPozycja { rw: desk.rw; width: parent.width; tytul: "@ola" }
            }
            prawa: Column {
                width: parent.width
                RwPolecenieWiersz {
                    rw: desk.rw
                    width: parent.width
                    tytul: desk.words("Zostaw nazwę", "Keep the name")
                    opis: desk.words("Nazwa zostaje u właściciela.", "The name stays with its owner.")
                    RwPrzycisk { rw: desk.rw; text: desk.words("Zostaw", "Keep"); rodzaj: "cichy" }
                }
                RwPolecenieWiersz {
                    rw: desk.rw
                    width: parent.width
                    tytul: desk.words("Usuń nazwę", "Remove the name")
                    opis: desk.words("Nazwa wraca do puli po 30 dniach. Właściciel dostaje wiadomość, a zgłaszający kwit z decyzją; wszystko trafia do dziennika.",
                                     "The name returns to the pool after 30 days. The owner is told, the reporters get a receipt with the decision, and all of it goes into the log.")
                    RwPrzycisk { rw: desk.rw; text: desk.words("Usuń", "Remove"); rodzaj: "alarm" }
                }
            }
        }

        Row {
            spacing: 16
            RwSzescSlow { rw: desk.rw; slowa: ["sosna", "klucz", "kajet", "kubek", "mewa", "miotla"] }
            RwSzescSlow { rw: desk.rw; slowa: ["wiosna", "lato", "zima", "brzoza"] }
            RwSzescSlow { rw: desk.rw; width: 160; slowa: [] }
        }
    }
}
