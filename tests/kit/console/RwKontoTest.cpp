/*
 * Reads the samples for an account, for lists of names and for a single name card, and compares
 * the records with values written out by hand. The reading tests show which fields may be null or
 * left out and what they then hold. The last test starts from samples that read and breaks one
 * thing at a time, to show that a fault anywhere, even deep in a nested row, refuses the whole
 * answer. Changing a sample file means changing the expected values here too.
 */
#include "kit/console/RwKonto.h"
#include "kit/console/RwNazwa.h"
#include "kit/console/RwNazwy.h"

#include "tests/kit/console/RwFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace plivok;
using namespace plivok::test;

TEST(RwKonto, ReadsAnAccount)
{
    const auto konto = rwDecodeFixture<RwKonto>("konto.json");
    EXPECT_EQ(konto.konto, u"3b7f0e1c9d24");
    EXPECT_EQ(konto.od, UnixTime{1762934385});
    EXPECT_EQ(konto.miesiac, 28437118976);
    // This is 100 * 1024^3 bytes, the 100 GB named in the history line below. Such counts don't
    // fit in 32 bits.
    EXPECT_EQ(konto.limitMiesiac, 107374182400);
    EXPECT_EQ(konto.naRaz, 3221225472);
    EXPECT_EQ(konto.limitNaRaz, 21474836480);
    // An assertion and not an expectation, since the lines after it index into the list and would
    // run past its end if it were shorter.
    ASSERT_EQ(konto.urzadzenia.size(), 3u);
    EXPECT_EQ(konto.urzadzenia[0],
              (RwKonto::Urzadzenie{"Telefon Anny", "telefon", UnixTime{1762941600}, UnixTime{1798538060}}));
    EXPECT_EQ(konto.urzadzenia[2].ostatnio, std::nullopt);
    ASSERT_EQ(konto.paczki.size(), 2u);
    EXPECT_EQ(konto.paczki[1].droga, u"find");
    EXPECT_EQ(konto.kontakty, 23);
    EXPECT_EQ(konto.nazwy, (std::vector<QString>{"anna.nowak", "anowak"}));
    ASSERT_EQ(konto.historia.size(), 2u);
    EXPECT_EQ(konto.historia[1], (RwWpisKrotki{1043, UnixTime{1796896800}, "Katarzyna Lewandowska", "zmiana",
                                               "Podniesiono limit miesięczny do 100 GB."}));
}

TEST(RwKonto, ReadsANewAccount)
{
    const auto konto = rwDecodeFixture<RwKonto>("konto-nowe.json");
    EXPECT_EQ(konto.od, std::nullopt); // sent as null
    EXPECT_EQ(konto.urzadzenia.at(0).ostatnio, std::nullopt);
    EXPECT_TRUE(konto.paczki.empty());
    EXPECT_TRUE(konto.nazwy.empty());
    EXPECT_TRUE(konto.historia.empty());
    // The snake_case key is removed first, so the 5 can only have come from the camelCase one: the
    // reader takes either spelling of a field.
    const auto camel = rwDecodeChanged<RwKonto>("konto-nowe.json", [](Json::Value& v) {
        v.erase("limit_na_raz");
        v["limitNaRaz"] = 5;
    });
    EXPECT_EQ(camel.limitNaRaz, 5);
}

TEST(RwNazwy, ReadsEachList)
{
    const auto podobne = rwDecodeFixture<RwNazwy>("nazwy-podobne.json");
    EXPECT_EQ(podobne.lista, u"podobne");
    // The counts cover all four lists, whichever one the answer carries. For the list carried here
    // the count, 6, equals the number of rows.
    const std::map<QString, std::int64_t> counts{{"nowe", 41}, {"podobne", 6}, {"zastrzezone", 18}, {"zgloszone", 3}};
    EXPECT_EQ(podobne.ile, counts);
    ASSERT_EQ(podobne.nazwy.size(), 6u);
    EXPECT_EQ(podobne.nazwy[0].jak, u"annanowak"_qs);
    EXPECT_EQ(podobne.nazwy[1].nazwa, u"pomoc_plivok"_qs);
    EXPECT_EQ(podobne.nazwy[1].jak, std::nullopt); // like a reserved name
    EXPECT_EQ(podobne.nazwy[1].powod, u"podobna do nazwy zastrzeżonej"_qs);
    EXPECT_EQ(podobne.nazwy[4].jak, std::nullopt); // sent as null

    const auto zgloszone = rwDecodeFixture<RwNazwy>("nazwy-zgloszone.json");
    EXPECT_EQ(zgloszone.nazwy[0].zgloszen, 3);
    // The sample's 2.0 goes through the integer rule that takes a whole number in decimal form, so
    // it compares equal to 2.
    EXPECT_EQ(zgloszone.nazwy[2].zgloszen, 2); // sent as 2.0

    const auto zastrzezone = rwDecodeFixture<RwNazwy>("nazwy-zastrzezone.json");
    ASSERT_EQ(zastrzezone.nazwy.size(), 4u);
    EXPECT_EQ(zastrzezone.nazwy[0].nazwa, std::nullopt);
    EXPECT_EQ(zastrzezone.nazwy[0].do_, std::nullopt); // for good
    // Comparing the whole row also pins the fields that must stay empty, which checks on single
    // fields would miss. The initialisers are positional, so reordering the members of Pozycja
    // changes what this line means.
    EXPECT_EQ(zastrzezone.nazwy[3],
              (RwNazwy::Pozycja{std::nullopt, QString("annanowak"), UnixTime{1798365600}, std::nullopt,
                                QString("spór o nazwę, Z-24817"), std::nullopt, UnixTime{1800957600}}));

    EXPECT_EQ(rwDecodeFixture<RwNazwy>("nazwy-nowe.json").nazwy.size(), 9u);
}

TEST(RwNazwy, AnEmptyRowHasNothingAndEqualsAnother)
{
    // No field of a row is required, so an empty object reads. This is why a row must be judged by
    // which fields it holds, not by whether it read.
    const auto row = rwDecode<RwNazwy::Pozycja>("{}");
    EXPECT_EQ(row, RwNazwy::Pozycja{});
    // A null field equals one left out, and an unknown key is ignored, so new fields from the
    // server don't break older clients.
    EXPECT_EQ(row, rwDecode<RwNazwy::Pozycja>(R"({"nazwa":null,"do":null,"nowe_pole":1})"));
    EXPECT_EQ(qHash(row), qHash(RwNazwy::Pozycja{}));
    // Zero reports is a value and differs from no value at all; treating the two alike would make
    // these rows equal.
    EXPECT_NE(row, rwDecode<RwNazwy::Pozycja>(R"({"zgloszen":0})"));
}

TEST(RwNazwa, ReadsACard)
{
    const auto karta = rwDecodeFixture<RwNazwa>("nazwa.json");
    EXPECT_EQ(karta.nazwa, u"anna.nowak");
    EXPECT_EQ(karta.wizytowka, u"Anna Nowak"_qs);
    EXPECT_EQ(karta.szkielet, u"annanowak");
    EXPECT_EQ(karta.konto, u"3b7f0e1c9d24");
    EXPECT_EQ(karta.od, UnixTime{1798365000});
    ASSERT_EQ(karta.zgloszenia.size(), 3u);
    EXPECT_EQ(karta.zgloszenia[2], (RwNazwa::Zgl{"z_8c60d3", UnixTime{1798520400}, "fraud", "zamkniete"}));
    // Guards the dereference below. In both samples szkieletJak is set exactly when podobna is.
    ASSERT_TRUE(karta.podobna);
    EXPECT_EQ(karta.podobna->jak, u"annanowak"_qs);
    EXPECT_EQ(karta.szkieletJak, u"annanowak"_qs);

    const auto plain = rwDecodeFixture<RwNazwa>("nazwa-bez-podobnej.json");
    EXPECT_EQ(plain.wizytowka, std::nullopt);
    EXPECT_EQ(plain.podobna, std::nullopt); // sent as null
    EXPECT_EQ(plain.szkieletJak, std::nullopt);
    EXPECT_TRUE(plain.zgloszenia.empty());
    EXPECT_NE(plain, karta);
    // Decodes the file a second time, so the hash must depend on content and not on the particular
    // object. Equal records need equal hashes to work as keys of a QHash or QSet.
    EXPECT_EQ(qHash(karta), qHash(rwDecodeFixture<RwNazwa>("nazwa.json")));
}

TEST(RwKonto, AnyFaultFailsTheWholeAnswer)
{
    // Each spoiler only binds a file and a type. The change is stored and runs later, inside
    // expectEachRefused, on a fresh copy of the parsed sample, so no row sees another row's
    // change.
    const auto account = rwSpoiler<RwKonto>("konto.json");
    const auto list = rwSpoiler<RwNazwy>("nazwy-zgloszone.json");
    const auto card = rwSpoiler<RwNazwa>("nazwa.json");
    // Optional doesn't mean lenient: od and ostatnio may be null, yet text in them is refused, and
    // podobna may be null but not a list. A fault in one element, such as the second device, isn't
    // skipped over but fails the whole account.
    const RwRefusal cases[] = {
        {"no history", account([](Json::Value& v) { v.erase("historia"); })},
        {"contacts of a fraction", account([](Json::Value& v) { v["kontakty"] = 23.5; })},
        {"contacts as text", account([](Json::Value& v) { v["kontakty"] = "23"; })},
        {"a device without its kind", account([](Json::Value& v) { v["urzadzenia"][1].erase("rodzaj"); })},
        {"a device's last activity as text",
         account([](Json::Value& v) { v["urzadzenia"][0]["ostatnio"] = "wczoraj"; })},
        {"an @name of null", account([](Json::Value& v) { v["nazwy"][0] = nullptr; })},
        {"a history line without its number", account([](Json::Value& v) { v["historia"][0].erase("n"); })},
        {"creation as text", account([](Json::Value& v) { v["od"] = "2025"; })},
        {"a list without counts", list([](Json::Value& v) { v.erase("ile"); })},
        {"a count of a fraction", list([](Json::Value& v) { v["ile"]["nowe"] = 41.5; })},
        {"reports beyond 64 bits", list([](Json::Value& v) { v["nazwy"][0]["zgloszen"] = 1e19; })},
        {"a row of text", list([](Json::Value& v) { v["nazwy"][1] = "anna.nowak"; })},
        {"a card without its reports", card([](Json::Value& v) { v.erase("zgloszenia"); })},
        {"a card without its holder", card([](Json::Value& v) { v.erase("konto"); })},
        {"a report without its state", card([](Json::Value& v) { v["zgloszenia"][0].erase("stan"); })},
        {"a look-alike row as a list", card([](Json::Value& v) { v["podobna"] = Json::Value::array(); })},
    };
    expectEachRefused(cases);
}
