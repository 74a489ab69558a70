#include "app/console/moderation/team/RwZespolStan.h"

#include "base/Language.h"
#include "tests/kit/console/RwFixtures.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// An index past the end gives an empty map, so a missing row shows up as a failed comparison and
// not as a crash.
QVariantMap at(const QVariantList& list, int i)
{
    return list.value(i).toMap();
}

// The key 04 01 02 … 40: its id and six words are worked out for the signing tests.
const char* const urlSafe = "BAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0-P0A";
// The same 65 bytes in the standard alphabet: "+" stands where the other has "-", and one "="
// fills the last group, since 65 bytes are 21 groups of three and two bytes over.
const char* const standard = "BAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0A=";

// The decoded length decides, not the length of the text: 66 bytes take 88 characters without
// padding, just as many as 65 bytes with it. White space is accepted around the key but not inside
// it.
TEST(RwZespolStan, TakesOnlyAConsoleKeyOf65Bytes)
{
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        {u8(urlSafe), true},
        {u8(standard), true},
        {u8("\n") + u8(urlSafe) + u8(" \n"), true},
        {u8("BAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+Pw=="), false}, // 64
        {u8("BAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0B4"), false}, // 66
        {u8("BAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJC UmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0A="), false},
        {u8(""), false},
        {u8("BAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0ą"), false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(rwDecodeConsoleKey(row.text).has_value(), row.accepted) << row.text.toStdString();
}

TEST(RwZespolStan, PreparesTheAddPersonCardWithTheKeysSixWords)
{
    const Language::Binding bound{Language::pl};
    StandInConsole console{{}};
    console.start();
    console.open();
    console.model().select(ReruvuEkran::zespol);
    console.settle();
    RwZespolStan stan;
    stan.setReruvu(&console.model());

    stan.setProperty("klucz", u8("\n") + u8(urlSafe) + u8("\n"));
    // The words appear as soon as a valid key is set, before a name or a device is given.
    EXPECT_EQ(stan.szescSlow(), (QStringList{"kolano", "szron", "worek", "bilet", "nitka", "organy"}));
    EXPECT_FALSE(stan.kluczZly());
    stan.setProperty("imie", u8("  Ewa Nowak\t"));
    stan.setProperty("urzadzenie", u8("   "));
    EXPECT_FALSE(stan.moznaDodac()); // a device of blanks only
    stan.setProperty("urzadzenie", u8("Laptop Ewy"));
    stan.setProperty("rola", u8("obserwator"));
    ASSERT_TRUE(stan.moznaDodac());
    stan.dodaj();
    const auto& card = console.model().karta();
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->rodzaj, u8("dodaj_osobe"));
    EXPECT_TRUE(card->dwaKlucze);
    EXPECT_EQ(card->dane["klucz"].get<std::string>(), urlSafe); // as pasted, still URL-safe and unpadded
    // The name in the command is trimmed, while the card's title below repeats the field as typed.
    EXPECT_EQ(card->dane["imie"].get<std::string>(), "Ewa Nowak");
    EXPECT_EQ(card->dane["rola"].get<std::string>(), "obserwator");
    EXPECT_EQ(card->tytul, u8("  Ewa Nowak\t: obserwator"));
    // The card shows the first eight hex digits of the key's id in two groups of four, together
    // with the six words shown on the screen.
    EXPECT_EQ(
        card->opis,
        u8("Klucz 0ED3 A6AB na Laptop Ewy wchodzi do zespołu. Sześć słów: kolano szron worek bilet nitka organy."));

    // Eight characters decode to six bytes. The name and the device are still filled in, so the
    // key alone makes adding impossible, and the words of the earlier key must be gone.
    stan.setProperty("klucz", u8("BAECAwQF"));
    EXPECT_TRUE(stan.kluczZly());
    EXPECT_TRUE(stan.szescSlow().isEmpty());
    EXPECT_FALSE(stan.moznaDodac());
}

TEST(RwZespolStan, ShowsTheSampleTeamAndItsDoors)
{
    const Language::Binding bound{Language::pl};
    StandInConsole console{{}};
    console.start();
    console.open();
    RwZespolStan stan;
    stan.setReruvu(&console.model());
    // Nothing is ready until the team tab has been selected and its answer has come in.
    EXPECT_FALSE(stan.gotowy());
    console.model().select(ReruvuEkran::zespol);
    console.settle();
    ASSERT_TRUE(stan.gotowy());
    // The sample server's team is its owner, signed in with this console's key.
    EXPECT_EQ(stan.zdanie(), u8("1 osoba, 1 klucz."));
    EXPECT_EQ(stan.pod(), u8(""));
    EXPECT_FALSE(stan.drzwi());

    const auto rows = stan.osoby();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(at(rows, 0).value("imie").toString().endsWith(u8(" (ty)")));
    EXPECT_EQ(at(rows, 0).value("rola").toString(), u8("właściciel"));
    // The menu of a row offers each role except the one its person already holds.
    QStringList offered;
    for (const auto& role : at(rows, 0).value("role").toList())
        offered << role.toMap().value("nazwa").toString();
    EXPECT_EQ(offered, (QStringList{u8("Administrator"), u8("Moderator"), u8("Obserwator")}));
    EXPECT_FALSE(at(rows, 0).value("odwolany").toBool());

    const auto grid = stan.prawa();
    // Each row of the grid has four marks. An empty mark means no right, and a few cells hold a
    // word that limits the right in place of a plain "tak".
    EXPECT_EQ(at(grid, 0).value("znaki").toStringList(), (QStringList{"tak", "tak", "tak", "tak"}));
    EXPECT_EQ(at(grid, 4).value("znaki").toStringList().value(3), u8("liczby"));
    EXPECT_EQ(at(grid, 5).value("znaki").toStringList().value(2), u8("własne"));
    EXPECT_EQ(at(grid, 6).value("znaki").toStringList(), (QStringList{"tak", "", "", ""}));

    // The doors are open here, so the toggle prepares the command that closes them. It has to look
    // at the present state to choose between the two commands.
    stan.przelaczDrzwi();
    ASSERT_TRUE(console.model().karta());
    EXPECT_EQ(console.model().karta()->rodzaj, u8("zamknij_drzwi"));
    EXPECT_FALSE(console.model().karta()->dwaKlucze);

    const QString own = at(rows, 0).value("kluczId").toString();
    stan.zmienRole(own, u8("administrator"));
    EXPECT_EQ(console.model().karta()->rodzaj, u8("zmien_role"));
    // Changing a role needs two keys, while closing the doors and revoking a key do not.
    EXPECT_TRUE(console.model().karta()->dwaKlucze);
    EXPECT_TRUE(console.model().karta()->tytul.endsWith(u8(": administrator")));
    EXPECT_EQ(console.model().karta()->dane["klucz_id"].get<std::string>(), own.toStdString());

    stan.odwolaj(own);
    EXPECT_EQ(console.model().karta()->rodzaj, u8("odwolaj_klucz"));
    EXPECT_FALSE(console.model().karta()->dwaKlucze);
}

// The rows keep revoked keys, but such a row reads "odwołany" in place of the last use and offers
// no roles. The operator's own row is found by comparing key ids, not names.
TEST(RwZespolStan, ListsEveryKeyAndMarksTheOwnAndTheRevoked)
{
    const Language::Binding bound{Language::pl};
    const auto team = test::rwDecodeFixture<RwZespol>("zespol.json");
    const double now = 1798538400; // 29 December 2026, 10:00 UTC
    // The time is passed in so that texts such as "2 min temu" come out the same on every run.
    const auto rows = rwTeamRows(team, u8("C4E81B07A9D2F356"), now);
    ASSERT_EQ(rows.size(), 5);
    const struct {
        const char *imie, *rola, *klucz, *ostatnio;
        bool odwolany;
        QStringList role;
    } expected[] = {
        {"Agnieszka Wróbel",
         "właściciel",
         "7F3A 9C21",
         "59 min temu",
         false,
         {u8("Administrator"), u8("Moderator"), u8("Obserwator")}},
        {"Paweł Kamiński (ty)",
         "administrator",
         "C4E8 1B07",
         "2 min temu",
         false,
         {u8("Właściciel"), u8("Moderator"), u8("Obserwator")}},
        {"Katarzyna Lewandowska",
         "moderator",
         "1D9B 5E3F",
         "7 min temu",
         false,
         {u8("Właściciel"), u8("Administrator"), u8("Obserwator")}},
        {"Michał Dąbrowski",
         "obserwator",
         "8A27 F0C3",
         "nigdy",
         false,
         {u8("Właściciel"), u8("Administrator"), u8("Moderator")}},
        {"Tomasz Szymański", "moderator", "E05C 3A91", "odwołany", true, {}},
    };
    for (int i = 0; i < 5; ++i) {
        const auto row = at(rows, i);
        EXPECT_EQ(row.value("imie").toString(), u8(expected[i].imie)) << i;
        EXPECT_EQ(row.value("rola").toString(), u8(expected[i].rola)) << i;
        EXPECT_EQ(row.value("klucz").toString(), u8(expected[i].klucz)) << i;
        EXPECT_EQ(row.value("ostatnio").toString(), u8(expected[i].ostatnio)) << i;
        EXPECT_EQ(row.value("odwolany").toBool(), expected[i].odwolany) << i;
        QStringList offered;
        for (const auto& role : row.value("role").toList())
            offered << role.toMap().value("nazwa").toString();
        EXPECT_EQ(offered, expected[i].role) << i;
    }
    // Five rows but four keys: the revoked one is listed and not counted.
    EXPECT_EQ(rwTeamCounts(team), u8("4 osoby, 4 klucze."));
    // Without a key of its own the console marks no row as its operator's.
    for (const auto& row : rwTeamRows(team, std::nullopt, now))
        EXPECT_FALSE(row.toMap().value("imie").toString().endsWith(u8(" (ty)")));
}

TEST(RwZespolStan, KeepsTheRightsGridInEachLanguage)
{
    // English comes back after Polish on purpose. Labels kept from the first language asked for
    // would fail on the second pass, and labels kept from the latest would fail on the third.
    for (const auto language : {Language::en, Language::pl, Language::en}) {
        const Language::Binding bound{language};
        const bool pl = language == Language::pl;
        EXPECT_EQ(rwRightsRows().front().label, pl ? u8("Teraz, Ruch") : u8("Now, Traffic"));
        EXPECT_EQ(rwRightsRows()[4].marks[3], pl ? u8("liczby") : u8("figures"));
    }
}

TEST(RwZespolStan, WordsTheRoleAndRevokeCards)
{
    const Language::Binding bound{Language::pl};
    RwZespol::Osoba kasia;
    // Both cards shorten this id to 1D9B 5E3F.
    kasia.kluczId = u8("1D9B5E3F7A04C862");
    kasia.imie = u8("Katarzyna Lewandowska");
    kasia.urzadzenie = u8("Laptop Kasi");
    const auto role = rwChangeRoleCard(kasia, u8("administrator"));
    EXPECT_EQ(role.tytul, u8("Katarzyna Lewandowska: administrator"));
    EXPECT_EQ(role.opis, u8("Klucz 1D9B 5E3F na Laptop Kasi dostaje nową rolę."));
    EXPECT_EQ(role.dane["rola"].get<std::string>(), "administrator");
    const auto revoke = rwRevokeKeyCard(kasia);
    EXPECT_EQ(revoke.tytul, u8("Odwołaj klucz Katarzyna Lewandowska"));
    EXPECT_EQ(revoke.opis, u8("Klucz 1D9B 5E3F na Laptop Kasi przestaje działać od razu, także w trwającej sesji."));
}

// People are told apart by name and keys by row. Two keys for Ala and one for Ola make 2 people
// and 3 keys, and the revoked key of Ela adds to neither number.
TEST(RwZespolStan, CountsPeopleOnceAndLeavesRevokedKeysOut)
{
    const Language::Binding bound{Language::pl};
    RwZespol team;
    const auto add = [&](const char* name, bool revoked) {
        RwZespol::Osoba osoba;
        osoba.imie = u8(name);
        // Having a revocation time is what marks the key, so even one second past the epoch will
        // do.
        if (revoked)
            osoba.odwolano = UnixTime{1};
        team.zespol.push_back(osoba);
    };
    add("Ala", false);
    add("Ala", false);
    add("Ola", false);
    add("Ela", true);
    EXPECT_EQ(rwTeamCounts(team), u8("2 osoby, 3 klucze."));
    team.zespol.clear();
    // Zero takes the genitive plural in Polish, osób and kluczy, unlike the forms used for 2 and
    // 3.
    EXPECT_EQ(rwTeamCounts(team), u8("0 osób, 0 kluczy."));
    EXPECT_EQ(rwDoorsCard(true).rodzaj, u8("otworz_drzwi"));
    EXPECT_TRUE(rwDoorsCard(true).dane.empty());
}

} // namespace
} // namespace plivok
