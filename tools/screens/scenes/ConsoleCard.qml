import QtQuick
import Plivok.Ui
import Plivok.Console.Look
import Plivok.Console.Window
import Plivok.Screens

// The command card over the dimmed console, on a real model: the form with a receipt, a removal that
// needs a second key, a receipt that is too long, a block whose title and description take more room than
// a card has, and the four results.
Rectangle {
    id: scene
    property var model: ({})
    readonly property RwPaleta rw: model.dark ? Rw.ciemne : Rw.jasne
    function words(pl, en) { return Texts.language === "en" ? en : pl }

    implicitWidth: 470
    implicitHeight: model.face === "block" ? 760 : 660
    color: rw.papier

    readonly property var karty: ({
        "receipt": {
            rodzaj: "zamknij_zgloszenie",
            tytul: words("Zamknij zgłoszenie", "Close the report"),
            opis: words("Zgłoszenie z-2041 zostanie zamknięte, a zgłaszający dostanie kwit z decyzją.",
                        "Report z-2041 will be closed, and the reporter gets a receipt with the decision."),
            powod: words("Sprawdzone, to nie oszustwo.", "Checked, it is no fraud."),
            naKwit: words("Dziękujemy, sprawdziliśmy tę przesyłkę.", "Thank you, we have checked this parcel."),
            zdania: [words("Utrzymujemy decyzję.", "We keep the decision."),
                     words("Zmieniamy decyzję.", "We change the decision.")]
        },
        "removal": {
            rodzaj: "usun_konto",
            tytul: words("Usuń konto", "Delete the account"),
            opis: words("Konto k7Q2mX zniknie razem ze wszystkim, co na nim leży.",
                        "Account k7Q2mX goes, with everything on it."),
            powod: ""
        },
        "toolong": {
            rodzaj: "zablokuj_nadawce",
            tytul: words("Zablokuj nadawcę na 30 dni", "Block the sender for 30 days"),
            opis: words("Nadawca Vr3n8QpZ0aLk nie wyśle nic przez 30 dni.", "Sender Vr3n8QpZ0aLk sends nothing for 30 days."),
            powod: words("Wysyła oszustwa przez kody.", "Sends frauds by code."),
            naKwit: words("Dziękujemy za zgłoszenie. ", "Thank you for the report. ").repeat(8),
            zdania: []
        },
        "block": {
            rodzaj: "zablokuj_nadawce",
            tytul: words("Zablokuj konto a04d9e3c7b18 na 30 dni", "Block account a04d9e3c7b18 for 30 days"),
            opis: words("Blokada obejmie oba urządzenia konta i każde nowe. Decyzja pójdzie na kwit zgłaszającego. "
                        + "Nadawca przy następnym kodzie zobaczy, do kiedy ma blokadę, i powód, ale nie zobaczy, kto "
                        + "zgłosił. Powód dla nadawcy: „Oszustwo.”",
                        "The block covers both of the account's devices and every new one. The decision goes on "
                        + "the reporter's receipt. At the next code the sender will see until when the block lasts "
                        + "and why, but not who reported it. Reason for the sender: “Fraud.”"),
            powod: words("zgłoszenie Z-24840: oszustwo", "report Z-24840: fraud or malware"),
            naKwit: "Zablokowaliśmy nadawcę na 30 dni.",
            zdania: ["Zablokowaliśmy nadawcę na 30 dni.", "Wstrzymaliśmy kod, paczki nie da się już pobrać.",
                     "Nie znaleźliśmy podstaw do działania."]
        }
    })
    readonly property var wynik: ({
        rodzaj: "zmien_limit",
        tytul: words("Zmień próg", "Change the threshold"),
        opis: words("Próg share_rate_limit z 50 na 80.", "The threshold share_rate_limit from 50 to 80."),
        powod: words("Szkoły wysyłają świadectwa kodami.", "Schools send certificates by code.")
    })

    ConsoleSample {
        id: sample
        state: ({ "stan": "otwarty" })
    }
    ConsoleCardSample {
        reruvu: sample.reruvu
        karta: scene.karty[scene.model.face] || Object.assign({ wynik: scene.model.face }, scene.wynik)
    }
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.28
    }
    RwKartaPolecenia {
        anchors.centerIn: parent
        reruvu: sample.reruvu
        rw: scene.rw
    }
}
