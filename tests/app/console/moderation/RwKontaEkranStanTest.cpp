#include "app/console/moderation/accounts/RwKontaEkranStan.h"

#include "app/console/look/RwRules.h"

#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

#include <memory>

namespace plivok {
namespace {

using Doc = SerwerStan::Doc;

// Blanks at the ends do not count toward the three characters, so "  ab \t" is measured as "ab"
// and refused. Length is counted in characters as a reader sees them: "żół" passes with three,
// while two letters with combining accents stay two.
TEST(RwKontaEkran, OpensOnlyWithALookUpAndAReasonOfThreeCharacters)
{
    const struct {
        const char* q;
        const char* powod;
        bool mozna;
    } cases[] = {
        {"anna.nowak", "ab", false},
        {"anna.nowak", "  ab \t", false},
        {"anna.nowak", "abc", true},
        {"anna.nowak", "\u00a0abc\u2003", true},
        {"anna.nowak", "a\u0301b\u0301", false}, // two characters, four code points
        {"anna.nowak", "żół", true},
        {" \t\u00a0", "zgłoszenie Z-1", false},
        {"", "zgłoszenie Z-1", false},
        {"\n", "zgłoszenie Z-1", true}, // a line break is no blank here
    };
    for (const auto& row : cases)
        EXPECT_EQ(rwMayOpenAccount(QString::fromUtf8(row.q), QString::fromUtf8(row.powod)), row.mozna)
            << row.q << " / " << row.powod;
    // Tab, no-break space and narrow no-break space are all cut from the ends, so ordinary spaces
    // are not the only blanks. Line breaks stay, which is why a look-up text of "\n" alone counts
    // as filled in above.
    EXPECT_EQ(rwTrimmedSpaces(QString::fromUtf8("\t\u00a0@anna \u202f")), "@anna");
    EXPECT_EQ(rwTrimmedSpaces(QStringLiteral("\nanna\n")), "\nanna\n");
}

/// A console open at the accounts screen, with the screen's adapter on it.
struct AccountsRig {
    // The model must have finished loading the accounts screen before the adapter is attached,
    // hence the settle between select and setReruvu.
    AccountsRig()
    {
        console.start();
        console.open();
        console.model().select(ReruvuEkran::konta);
        console.settle();
        screen.setReruvu(&console.model());
    }

    // Sets both texts before opening, as the reason is checked together with the look-up text.
    // Settling must succeed even when the adapter refuses and sends nothing.
    void lookUp(const char* q, const char* powod)
    {
        screen.setQ(QString::fromUtf8(q));
        screen.setPowod(QString::fromUtf8(powod));
        screen.otworz();
        EXPECT_TRUE(console.settle());
    }

    /// The texts of the audit log's entries about looks into accounts.
    std::vector<std::string> looks()
    {
        std::vector<std::string> texts;
        // The server's state is reached only inside the callback, so the texts are copied out into
        // the vector. The "tresc" of an entry is itself JSON held in a string and needs a parse of
        // its own. Log order is kept, so back() is the newest look.
        console.server().stan().with([&](Doc& state) {
            for (const auto& entry : state["dziennik"]) {
                const auto tresc = Doc::parse(entry["tresc"].get<std::string>());
                if (tresc["rodzaj"] == "zajrzenie")
                    texts.push_back(tresc["tekst"].get<std::string>());
            }
        });
        return texts;
    }

    // Declared before the screen, so it is destroyed after it: the adapter holds a pointer to this
    // console's model.
    StandInConsole console{{}};
    RwKontaEkranStan screen;
};

TEST(RwKontaEkran, SendsTheLookUpTrimmedAndShowsTheAccount)
{
    AccountsRig rig;
    // The account is found here by a device name instead of an @name. The blanks around both texts
    // must be gone in the log entry checked below, though the adapter keeps them in its own
    // fields.
    rig.lookUp("\u00a0 Telefon Anny\t", "  zgłoszenie Z-24817 ");
    ASSERT_TRUE(rig.screen.jest());
    EXPECT_EQ(rig.console.model().konto()->konto, "3b7f0e1c9d24");
    const auto looks = rig.looks();
    // Stops the test before back() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(looks.back(), "Zajrzał do konta Telefon Anny, powód: zgłoszenie Z-24817.");
    // The typed texts stay as they were.
    EXPECT_EQ(rig.screen.q(), QString::fromUtf8("\u00a0 Telefon Anny\t"));

    EXPECT_EQ(rig.screen.tytul(), "Konto 3b7f0e1c9d24");
    EXPECT_EQ(rig.screen.drobny(), "od 12 listopada 2025, @anna.nowak, @anowak");
    const auto devices = rig.screen.urzadzenia();
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[0].toMap()["nazwa"], "Telefon Anny");
    EXPECT_EQ(devices[2].toMap()["nazwa"], "Tablet");
    EXPECT_EQ(rig.screen.kontakty(), "23");
    EXPECT_EQ(rig.screen.paczki().size(), 2);
    const auto history = rig.screen.historia();
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].toMap()["n"].toLongLong(), 1200);
    EXPECT_EQ(history[0].toMap()["imie"], "Paweł Kamiński");
}

TEST(RwKontaEkran, AShortReasonSendsNothingAndAMissingAccountKeepsTheTypedTexts)
{
    AccountsRig rig;
    rig.lookUp("anna.nowak", "zgłoszenie Z-24817");
    ASSERT_TRUE(rig.screen.jest());
    // Taken after one successful look, so the counts below measure only what the two later calls
    // add.
    const auto before = rig.looks().size();

    // Nothing goes out while the reason is short, not even from Enter.
    rig.lookUp("anna.nowak", " ab ");
    // The refused call also leaves the account found earlier on screen, since no answer came to
    // replace it.
    EXPECT_EQ(rig.looks().size(), before);
    EXPECT_TRUE(rig.screen.jest());

    // The server answers an account it does not know with nothing, and the headline comes back.
    rig.lookUp("nikt.taki", "zgłoszenie Z-1");
    EXPECT_FALSE(rig.screen.jest());
    // The look is logged even though no account was found. One more entry than before also
    // confirms that the short reason added none.
    EXPECT_EQ(rig.looks().size(), before + 1);
    EXPECT_EQ(rig.screen.q(), "nikt.taki");
    EXPECT_EQ(rig.screen.powod(), QString::fromUtf8("zgłoszenie Z-1"));
}

TEST(RwKontaEkran, ItsCommandsCarryTheAccountTheDeviceAndTheReasonAsTyped)
{
    AccountsRig rig;
    rig.lookUp("anna.nowak", " zgłoszenie Z-24817 ");
    ASSERT_TRUE(rig.screen.jest());

    rig.screen.odlacz(QStringLiteral("Laptop w pracy"));
    // A copy of the model's card, not a reference, so it keeps its id when the model later gets
    // another card.
    auto karta = rig.console.model().karta();
    ASSERT_TRUE(karta);
    EXPECT_EQ(karta->rodzaj, "odlacz_urzadzenie");
    EXPECT_EQ(karta->dane, (Json::Value{{"urzadzenie", "Laptop w pracy"}}));
    EXPECT_EQ(karta->tytul, QString::fromUtf8("Odłącz Laptop w pracy"));
    EXPECT_FALSE(karta->dwaKlucze);
    // The card carries the reason with its outer spaces, unlike the look-up, which sends it
    // trimmed.
    EXPECT_EQ(karta->powod, QString::fromUtf8(" zgłoszenie Z-24817 "));
    EXPECT_EQ(karta->powodPodpowiedz, karta->powod);
    EXPECT_FALSE(karta->zgloszenie);
    EXPECT_FALSE(karta->naKwit);
    EXPECT_TRUE(karta->zdania.empty());
    // Kept to show that usun prepares a new card with its own id instead of altering the detach
    // card.
    const auto detachId = karta->id;

    rig.screen.usun();
    karta = rig.console.model().karta();
    ASSERT_TRUE(karta);
    EXPECT_NE(karta->id, detachId);
    EXPECT_EQ(karta->rodzaj, "usun_konto");
    // The account goes by its first device alone: a server takes no other key in the command's data.
    EXPECT_EQ(karta->dane, (Json::Value{{"urzadzenie", "Telefon Anny"}}));
    EXPECT_EQ(karta->tytul, QString::fromUtf8("Usuń konto 3b7f0e1c9d24"));
    EXPECT_EQ(karta->opis, QString::fromUtf8("Znikną urządzenia, paczki, kontakty i @nazwy tego konta."));
    EXPECT_TRUE(karta->dwaKlucze);

    // A device the account does not have prepares nothing.
    rig.screen.odlacz(QStringLiteral("Cudzy telefon"));
    // The copy still holds the delete card's id. Finding the same id in the model means the
    // unknown device neither replaced nor cleared that card.
    EXPECT_EQ(rig.console.model().karta()->id, karta->id);
}

TEST(RwKontaEkran, ALookUpAnsweredAfterTheTabChangedStillShowsTheAccount)
{
    AccountsRig rig;
    // Held by pointer so the test can destroy this adapter while its request is still under way.
    auto screen = std::make_unique<RwKontaEkranStan>();
    screen->setReruvu(&rig.console.model());
    screen->setQ(QStringLiteral("anna.nowak"));
    screen->setPowod(QString::fromUtf8("zgłoszenie Z-24817"));
    auto& faults = rig.console.server().faults();
    // Must be set before otworz, or the answer could arrive before the screen is gone.
    faults.hold("/v1/konto");
    screen->otworz();
    // Waits until the request has reached the server; destroying the screen earlier would not test
    // a late answer.
    ASSERT_TRUE(StandInConsole::pumpUntil([&] { return faults.held() == 1; }));
    // The operator moves on: the screen goes with its tab.
    rig.console.model().select(ReruvuEkran::teraz);
    screen.reset();
    faults.release();
    ASSERT_TRUE(rig.console.settle());
    // The server logged the look, and the model keeps what it found: back on the tab, it is there.
    EXPECT_EQ(rig.looks().back(), "Zajrzał do konta anna.nowak, powód: zgłoszenie Z-24817.");
    ASSERT_TRUE(rig.console.model().konto());
    rig.console.model().select(ReruvuEkran::konta);
    ASSERT_TRUE(rig.console.settle());
    // A fresh adapter that never made a look-up: what it shows can only come from the model.
    RwKontaEkranStan again;
    again.setReruvu(&rig.console.model());
    EXPECT_EQ(again.tytul(), "Konto 3b7f0e1c9d24");
}

/// The delete commands the server keeps, each as its data.
std::vector<Doc> deletes(StandInConsole& console)
{
    std::vector<Doc> found;
    console.server().stan().with([&](Doc& state) {
        for (const auto& command : state["polecenia"])
            if (command["rodzaj"] == "usun_konto")
                found.push_back(command["dane"]);
    });
    return found;
}

TEST(RwKontaEkran, AnAccountWithoutDevicesOffersNeitherCommand)
{
    AccountsRig rig;
    rig.lookUp("stare.konto", "zgłoszenie Z-3");
    ASSERT_TRUE(rig.screen.jest());
    EXPECT_TRUE(rig.screen.urzadzenia().isEmpty());
    // A delete names the account by its first device, so with no devices there is nothing to put
    // in the command. The empty name passed to odlacz matches no device either.
    rig.screen.usun();
    rig.screen.odlacz(QString());
    EXPECT_FALSE(rig.console.model().karta());
}

TEST(RwKontaEkran, TheServerTakesADeleteThatNamesADeviceAndNothingElse)
{
    const Json::Value mismatched[] = {
        {{"konto", "3b7f0e1c9d24"}, {"urzadzenie", "Telefon Anny"}}, // a key beside the device
        {{"urzadzenie", ""}},
        {{"urzadzenie", "Nieznany telefon"}},
        {{"urzadzenie", 7}},
    };
    AccountsRig rig;
    rig.lookUp("anna.nowak", "zgłoszenie Z-24817");
    for (const auto& dane : mismatched) {
        // Prepares a new card in each round, then only its data is swapped, so the refusal comes
        // from the data and not from a card used before.
        rig.screen.usun();
        rig.console.model().editKarta([&](ReruvuKarta& karta) { karta.dane = dane; });
        rig.console.spawn(rig.console.model().sendCommand());
        ASSERT_TRUE(rig.console.settle());
        // A refused command leaves the card without a result and puts a message in the model
        // instead.
        EXPECT_FALSE(rig.console.model().karta()->wynik) << dane.dump();
        EXPECT_FALSE(rig.console.model().komunikatText().isEmpty()) << dane.dump();
    }
    EXPECT_TRUE(deletes(rig.console).empty());

    // The same steps with the data left as usun wrote it. The server then keeps exactly one
    // delete, so none of the four altered ones slipped in earlier.
    rig.screen.usun();
    rig.console.spawn(rig.console.model().sendCommand());
    ASSERT_TRUE(rig.console.settle());
    ASSERT_TRUE(rig.console.model().karta()->wynik);
    EXPECT_EQ(deletes(rig.console), (std::vector<Doc>{{{"urzadzenie", "Telefon Anny"}}}));
}

} // namespace
} // namespace plivok
