#include "app/console/moderation/names/RwNazwyEkranStan.h"
#include "app/console/moderation/names/RwNazwaKartaStan.h"

#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

#include <memory>

namespace plivok {
namespace {

// One flag comes back for each character of the first spelling, set when that character has no
// partner in the longest common subsequence. For "anna" against "ana" the letters a, n and a pair
// up and the second n is left over. The result depends on the order of the arguments, and a letter
// with its combining accent counts as one character, so three code points can give two flags.
TEST(RwNazwyEkran, MarksTheCharactersOutsideTheLongestCommonSpelling)
{
    const struct {
        const char* own;
        const char* other;
        std::vector<bool> marked;
    } cases[] = {
        {"anna", "ana", {false, false, true, false}},
        {"ana", "anna", {false, false, false}},
        {"kasia__m", "kasia.m", {false, false, false, false, false, true, true, false}},
        {"abc", "xyz", {true, true, true}},
        {"abc", "", {true, true, true}},
        {"", "abc", {}},
        {"ze\u0301", "z\u00e9", {false, false}}, // canonically the same character
        {"z\u00e9", "ze", {false, true}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(rwSpellingDifference(QString::fromUtf8(row.own), QString::fromUtf8(row.other)), row.marked)
            << row.own << " / " << row.other;
}

/// A console open at the @names screen, with the screen's and the card's adapters on it.
struct NamesRig {
    NamesRig()
    {
        screen.now = [] { return 1'798'538'400.0; }; // when the samples were taken, 29 December 2026 10:00 UTC
        console.start();
        console.open();
        screen.setReruvu(&console.model());
        // Attaching the model is not enough: the screen has nothing to show until the names tab is
        // selected and its list has arrived.
        EXPECT_FALSE(screen.jest());
        console.model().select(ReruvuEkran::nazwy);
        EXPECT_TRUE(console.settle());
        card.setReruvu(&console.model());
    }

    bool settle() { return console.settle(); }

    // Declared before the adapters so that it is destroyed after them, since both are attached to
    // the model it owns.
    StandInConsole console{{}};
    RwNazwyEkranStan screen;
    RwNazwaKartaStan card;
};

TEST(RwNazwyEkran, ShowsEachListWithItsOwnSecondLines)
{
    NamesRig rig;
    ASSERT_TRUE(rig.screen.jest());
    EXPECT_EQ(rig.screen.lista(), "podobne");
    EXPECT_EQ(rig.screen.naglowek(), QString::fromUtf8("Które @nazwy można pomylić?"));
    auto rows = rig.screen.wiersze();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toMap()["tytul"], "@anna.nowak");
    EXPECT_EQ(rows[0].toMap()["pod"], "jak @annanowak");
    EXPECT_EQ(rows[1].toMap()["pod"], QString::fromUtf8("jak nazwa zastrzeżona"));
    EXPECT_EQ(rig.screen.listy()[1].toMap()["ile"].toLongLong(), 41);

    rig.screen.pokaz(QStringLiteral("zgloszone"));
    ASSERT_TRUE(rig.settle());
    rows = rig.screen.wiersze();
    ASSERT_EQ(rows.size(), 3);
    // Polish picks the noun by number: 1 zgłoszenie, then zgłoszenia for 2 and 3. The count of 2
    // must also print without a fraction.
    EXPECT_EQ(rows[0].toMap()["pod"], QString::fromUtf8("3 zgłoszenia"));
    EXPECT_EQ(rows[1].toMap()["pod"], QString::fromUtf8("1 zgłoszenie"));
    EXPECT_EQ(rows[2].toMap()["pod"], QString::fromUtf8("2 zgłoszenia")); // the server wrote 2.0

    rig.screen.pokaz(QStringLiteral("nowe"));
    ASSERT_TRUE(rig.settle());
    for (const auto& row : rig.screen.wiersze())
        EXPECT_EQ(row.toMap()["pod"], "");

    rig.screen.pokaz(QStringLiteral("zastrzezone"));
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(rig.screen.zastrzezone());
    rows = rig.screen.wiersze();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toMap()["szkielet"], "pomoc");
    EXPECT_EQ(rows[0].toMap()["kiedy"], QString::fromUtf8("na stałe"));
    EXPECT_EQ(rows[3].toMap()["kiedy"], "do 26 stycznia 2027");

    // An empty list says so, and a list the server does not count shows no count.
    rig.screen.pokaz(QStringLiteral("puste"));
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(rig.screen.wiersze().isEmpty());
    EXPECT_EQ(rig.screen.pusto(), QString::fromUtf8("Brak nowych @nazw z ostatnich 7 dni."));
    // Entry 1 is the list that showed 41 earlier. The key is left out altogether, so a count of
    // zero could not be mistaken for a missing one.
    EXPECT_FALSE(rig.screen.listy()[1].toMap().contains("ile"));
}

// The lookup must outlive the screen that asked for it. A second screen on the same model sends
// the request and is destroyed while the server still holds the answer, and the card must then
// find the name in the model.
TEST(RwNazwyEkran, ACardLookedUpAsTheTabChangesIsThereOnTheWayBack)
{
    NamesRig rig;
    auto screen = std::make_unique<RwNazwyEkranStan>();
    screen->setReruvu(&rig.console.model());
    auto& faults = rig.console.server().faults();
    faults.hold("/v1/nazwa");
    screen->otworz(QStringLiteral("anna.nowak"));
    // Waits until the request has reached the server. Destroying the screen sooner would test a
    // lookup that had not gone out yet.
    ASSERT_TRUE(StandInConsole::pumpUntil([&] { return faults.held() == 1; }));
    rig.console.model().select(ReruvuEkran::teraz);
    screen.reset();
    faults.release();
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(rig.console.model().nazwa());
    EXPECT_TRUE(rig.card.jest());
    EXPECT_EQ(rig.card.nazwa(), "@anna.nowak");
}

TEST(RwNazwyEkran, OpensACardWhoseDecisionsBecomeCommandCards)
{
    NamesRig rig;
    rig.screen.otworz(QStringLiteral("anna.nowak"));
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(rig.card.jest());
    EXPECT_TRUE(rig.screen.wiersze()[0].toMap()["wybrana"].toBool());
    EXPECT_FALSE(rig.screen.wiersze()[1].toMap()["wybrana"].toBool());
    EXPECT_EQ(rig.card.wizytowka(), "Anna Nowak");
    EXPECT_EQ(rig.card.nazwa(), "@anna.nowak");
    EXPECT_TRUE(rig.card.drobny().startsWith(QStringLiteral("konto 3b7f0e1c9d24, od ")));
    const auto comparison = rig.card.porownanie();
    ASSERT_EQ(comparison.size(), 2);
    EXPECT_EQ(comparison[0].toMap()["etykieta"], "Nowsza");
    const auto letters = comparison[0].toMap()["znaki"].toList();
    ASSERT_EQ(letters.size(), 10);
    // The spellings are anna.nowak and annanowak, so of the ten characters here the dot at index 4
    // has no partner, while the a before it does.
    EXPECT_TRUE(letters[4].toMap()["rozny"].toBool()); // the dot
    EXPECT_FALSE(letters[3].toMap()["rozny"].toBool());
    EXPECT_TRUE(rig.card.zastrzezona().isEmpty());
    const auto reports = rig.card.zgloszenia();
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0].toMap()["rodzaj"], "Podszywanie");
    EXPECT_EQ(reports[0].toMap()["stan"], "Otwarte");
    EXPECT_EQ(reports[2].toMap()["stan"], QString::fromUtf8("Zamknięte"));

    const struct {
        void (RwNazwaKartaStan::*press)();
        const char* rodzaj;
        Json::Value dane;
        const char* tytul;
    } decisions[] = {
        {&RwNazwaKartaStan::zostaw, "zostaw_nazwe", {{"nazwa", "anna.nowak"}}, "Zostaw @anna.nowak"},
        {&RwNazwaKartaStan::zastrzez,
         "zastrzez_nazwe",
         {{"nazwa", "anna.nowak"}, {"dni", 90}},
         "Usuń @anna.nowak i zastrzeż na 90 dni"},
        {&RwNazwaKartaStan::usun, "usun_nazwe", {{"nazwa", "anna.nowak"}}, "Usuń @anna.nowak"},
    };
    // Empty on the first pass, so the first card passes the id check. From then on each press must
    // make a new card with an id of its own, even though all three decisions concern the same
    // name.
    std::optional<QUuid> before;
    for (const auto& row : decisions) {
        (rig.card.*row.press)();
        // A copy, so the checks below do not depend on the model keeping this card in place.
        const auto karta = rig.console.model().karta();
        ASSERT_TRUE(karta);
        EXPECT_EQ(karta->rodzaj, row.rodzaj);
        EXPECT_EQ(karta->dane, row.dane);
        // A count of days goes as a whole number, which equality alone would not tell from 90.0.
        if (karta->dane.contains("dni"))
            EXPECT_TRUE(karta->dane["dni"].is_number_integer());
        EXPECT_EQ(karta->tytul, QString::fromUtf8(row.tytul));
        EXPECT_FALSE(karta->dwaKlucze);
        EXPECT_TRUE(karta->powod.isEmpty());
        EXPECT_FALSE(karta->zgloszenie);
        EXPECT_NE(std::optional(karta->id), before);
        before = karta->id;
    }

    // Another list closes the card.
    rig.screen.pokaz(QStringLiteral("zastrzezone"));
    ASSERT_TRUE(rig.settle());
    EXPECT_FALSE(rig.card.jest());
}

} // namespace
} // namespace plivok
