/*
 * Checks how JSON answers turn into RwWejscie, RwPuls and RwTeraz, and that a spoiled answer is
 * refused as a whole. JSON reaches the decoder in four ways: rwDecodeFixture takes a named file,
 * rwDecode takes text written in the test, rwDecodeChanged edits a file's content first, and
 * rwSpoiler builds the cases that expectEachRefused goes through. The tests hand nothing to one
 * another, so their order does not matter. The figures expected here have to match the fixture
 * files, so a fixture and its test change together.
 */
#include "kit/console/RwTeraz.h"
#include "kit/console/RwPuls.h"
#include "kit/console/RwWejscie.h"

#include "base/Language.h"

#include "tests/kit/console/RwFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace plivok;
using namespace plivok::test;

using Point = std::vector<std::optional<double>>;

// Rights stay a map from name to text and are not reduced to a flag: dziennik carries "wglad"
// where nazwy carries "tak".
TEST(RwWejscie, ReadsTheLoginAndKeepsRightsAsSent)
{
    const auto login = rwDecodeFixture<RwWejscie>("wejscie.json");
    EXPECT_EQ(login.sesja, u"sx_4Qm9Vt2LrZc8NfK1bWdHjE6yPa0UoIgTs7XkCv3Rn5");
    EXPECT_EQ(login.ja, (RwCzlonek{"7F3A9C21B04E5D68", "Agnieszka Wróbel", "wlasciciel", "Laptop Agnieszki"}));
    EXPECT_EQ(login.bezRuchu, 300);
    EXPECT_EQ(login.serwer, u"https://przekaz.plivok.example");
    EXPECT_EQ(login.prawa.size(), 9u);
    // The decoded object is const, so operator[] of a map would not compile. With at() a missing
    // right throws and fails the test.
    EXPECT_EQ(login.prawa.at("naduzycia"), u"tak");

    const auto moderator = rwDecodeFixture<RwWejscie>("wejscie-moderator.json");
    const std::map<QString, QString> rights{
        {"dziennik", "wglad"}, {"nazwy", "tak"}, {"teraz", "tak"}, {"zgloszenia", "tak"}};
    // The whole map is compared, so a right that is added, lost or renamed fails here, while the
    // first login checks just the size and one entry.
    EXPECT_EQ(moderator.prawa, rights);
    EXPECT_NE(moderator.ja, login.ja);
}

// A full pulse and a bare one show together what may be missing: the four figures become nullopt,
// but teraz is still required, since a pulse without it is refused further down.
TEST(RwPuls, ReadsEveryFigureAndTheBareForm)
{
    const auto puls = rwDecodeFixture<RwPuls>("puls.json");
    // EXPECT_EQ compares doubles with no tolerance. This holds as long as the figure is stored as
    // read; rounding or scaling it on the way could shift the last bit.
    EXPECT_EQ(puls.zapS, 41.37);
    EXPECT_EQ(puls.p95, 87.4);
    EXPECT_EQ(puls.bledyProc, 0.12);
    EXPECT_EQ(puls.akt, 214);
    EXPECT_TRUE(puls.relay);
    const std::map<QString, std::int64_t> badges{{"konta_doba", 37}, {"nazwy", 2}, {"zgloszenia", 4}};
    EXPECT_EQ(puls.odznaki, badges);
    // The extra parentheses are needed because the preprocessor does not treat braces as a group:
    // the comma inside them would split the list into two macro arguments. The order of the alarms
    // counts too.
    EXPECT_EQ(puls.alarmy, (std::vector<QString>{"kopia", "certyfikat_wkrotce"}));
    // The clock keeps its fraction of a second, so UnixTime must not be cut to whole seconds.
    EXPECT_EQ(puls.teraz, UnixTime{1798538400.482});

    const auto bare = rwDecodeFixture<RwPuls>("puls-bez-liczb.json");
    EXPECT_EQ(bare.zapS, std::nullopt);
    EXPECT_EQ(bare.p95, std::nullopt); // sent as null
    EXPECT_EQ(bare.bledyProc, std::nullopt);
    EXPECT_EQ(bare.akt, std::nullopt);
    EXPECT_FALSE(bare.relay);
    EXPECT_TRUE(bare.odznaki.empty());
    EXPECT_EQ(bare.teraz, UnixTime{1798538412});
}

TEST(RwPuls, MembersMatchInSnakeCaseOrAsNamed)
{
    const auto camel =
        rwDecode<RwPuls>(R"({"zapS":2.5,"bledyProc":1,"relay":true,"odznaki":{},"alarmy":[],"teraz":0})");
    EXPECT_EQ(camel.zapS, 2.5);
    EXPECT_EQ(camel.bledyProc, 1);
    // Case counts only past the first underscore: "ZAP_S" is zapS, "ZapS" is another key, and ignored.
    EXPECT_EQ(rwDecode<RwPuls>(R"({"ZAP_S":3,"relay":true,"odznaki":{},"alarmy":[],"teraz":0})").zapS, 3);
    // An unknown key is passed over without failing the answer, so a misspelt optional member
    // shows up only as nullopt.
    EXPECT_EQ(rwDecode<RwPuls>(R"({"ZapS":3,"relay":true,"odznaki":{},"alarmy":[],"teraz":0})").zapS, std::nullopt);
}

// A key with an inner underscore is split into words: "BLEDY_PROC" gives "bledy" and "Proc", hence
// bledyProc. A leading or trailing underscore survives the conversion, so "_bledy_proc" becomes
// "_bledyProc" and matches no member.
TEST(RwPuls, KeysAreConvertedWordByWordAndOuterUnderscoresStay)
{
    // Whether the key fills `bledyProc`.
    const std::pair<const char*, bool> cases[] = {
        {"bledy_proc", true},   {"bledyProc", true},    {"Bledy_Proc", true},
        {"BLEDY_PROC", true},   {"bledy_pROC", true}, // a later word keeps only its first letter upper-case
        {"bledy__proc", true},                        // empty words between underscores drop out
        {"_bledy_proc", false}, {"bledy_proc_", false}, {"__bledyProc", false},
        {"bledyproc", false},   {"BledyProc", false}, // without an inner underscore the key is taken as written
        {"bledy-proc", false},
    };
    for (const auto& [key, fills] : cases) {
        // The first literal ends with an opening quote and the last begins with the closing one,
        // so the key "bledy_proc" adds "bledy_proc":4 to the object. The other members are there
        // so that a key that does not match gives nullopt and not a refused answer.
        const auto body = QByteArray(R"({"relay":true,"odznaki":{},"alarmy":[],"teraz":0,")") + key + R"(":4})";
        // The 4 is wrapped in an optional because a plain number and std::nullopt have no common
        // type for the conditional operator.
        EXPECT_EQ(rwDecode<RwPuls>(body).bledyProc, fills ? std::optional<double>(4) : std::nullopt) << key;
    }
}

TEST(RwTeraz, ReadsTheLiveView)
{
    const auto teraz = rwDecodeFixture<RwTeraz>("teraz-1h.json");
    const auto& paczki = teraz.paczki;
    // ASSERT_EQ leaves the test on a mismatch, so the indexing below cannot run past the end of a
    // short list.
    ASSERT_EQ(paczki.wgrywa.size(), 3u);
    // RwPaczka is filled by position, with waga first, rzeczy third, droga fourth and wiek fifth.
    // Swapping two members of the same type would still compile but change what these lines check.
    EXPECT_EQ(paczki.wgrywa[0], (RwPaczka{734003200, 512753664, 3, "contact", 41, QString("wgrywa"), QString("s3")}));
    EXPECT_EQ(paczki.wgrywa[2].wiek, 2.4);
    ASSERT_EQ(paczki.czeka.size(), 5u);
    EXPECT_EQ(paczki.czeka[1], (RwPaczka{4718592, std::nullopt, 2, "find", 19880, std::nullopt, std::nullopt}));
    EXPECT_EQ(paczki.ileWgrywa, 3);
    // The count is a figure of its own and not the length of the list: 212 parcels wait while
    // czeka holds five.
    EXPECT_EQ(paczki.ileCzeka, 212);
    EXPECT_EQ(paczki.najdluzej, 502317);
    EXPECT_EQ(paczki.odbiera, 6);
    EXPECT_EQ(teraz.dzis.odebrane, 1286);
    EXPECT_EQ(teraz.dzis.wczoraj, 1174);
    // 41872310272 is far above 4294967295, the most that 32 bits can hold, so byte counts need
    // 64-bit members.
    EXPECT_EQ(teraz.dzis.pobrane, 41872310272);
    EXPECT_EQ(teraz.biezace.zapS, 41.37);
    EXPECT_EQ(teraz.biezace.wgrywanieS, 7341056);
    EXPECT_EQ(teraz.biezace.pobieranieS, 11902976);
    EXPECT_EQ(teraz.biezace.polaczenia, 287);
    EXPECT_EQ(teraz.biezace.p95, 87.4);
    EXPECT_EQ(teraz.biezace.bledyProc, 0.12);
    // A point is a pair of time and value. The last one is stamped 1798538400, the whole second of
    // the answer's own clock, 1798538400.482.
    EXPECT_EQ(teraz.puls.zapytania.teraz.back(), (Point{1798538400, 41.54}));

    const auto& miejsce = teraz.miejsce;
    ASSERT_TRUE(miejsce.kontener);
    EXPECT_TRUE(miejsce.kontener->wlaczony);
    EXPECT_TRUE(miejsce.kontener->przegladarka);
    EXPECT_EQ(miejsce.kontener->paczki, 1384);
    EXPECT_EQ(miejsce.kontener->wykorzystane, 74912215040);
    EXPECT_EQ(miejsce.kontener->limit, 250000000000);
    EXPECT_EQ(miejsce.kontener->usuwanie, 27);
    EXPECT_EQ(miejsce.kontener->kopie, 2);
    // No language is bound here, which does no harm: the OVH title reads the same in both
    // languages that ContainerTitles tries.
    EXPECT_EQ(miejsce.kontener->tytul(), u"OVH Object Storage · WAW");
    EXPECT_EQ(miejsce.paczki, 18422501376);
    EXPECT_EQ(miejsce.limitObcy, 12000000000);
    EXPECT_EQ(miejsce.dyskWolny, 287315066880);
    EXPECT_EQ(miejsce.dyskRazem, 480103981056);
    EXPECT_EQ(miejsce.minWolne, 20000000000);

    ASSERT_EQ(teraz.naBiezaco.size(), 5u);
    EXPECT_EQ(teraz.naBiezaco[0].n, 1200);
    EXPECT_EQ(teraz.naBiezaco[0].rodzaj, u"zajrzenie");
    EXPECT_EQ(teraz.naBiezaco[0].at, UnixTime{1798538305});
    EXPECT_EQ(teraz.naBiezaco[4].n, 1196);
    EXPECT_EQ(teraz.naBiezaco[4].tekst, u"Wejście z klucza 7F3A 9C21 (Laptop Agnieszki).");
    EXPECT_TRUE(teraz.relay);
    EXPECT_EQ(teraz.wersja, u"2.14.3"_qs);
    EXPECT_EQ(teraz.teraz, UnixTime{1798538400.482});
}

// The points of a period are evenly spaced in the day's file: 24 hours are 86400 seconds, and
// 86400 / 288 gives 300 seconds, the step between day[196] and day[197] below.
TEST(RwTeraz, EachPeriodCarriesItsPointsAndShadows)
{
    const std::tuple<const char*, std::size_t, std::size_t> cases[] = {
        {"teraz-1h.json", 360, 2},  {"teraz-24h.json", 288, 2}, {"teraz-7d.json", 336, 1},
        {"teraz-30d.json", 240, 1}, {"teraz-12m.json", 365, 0},
    };
    for (const auto& [file, points, shadows] : cases) {
        // The series are held by value in this local, so the pointers taken in the next loop stay
        // valid for the whole pass.
        const auto puls = rwDecodeFixture<RwTeraz>(file).puls;
        for (const RwSeria* seria :
             {&puls.zapytania, &puls.wgrywanie, &puls.pobieranie, &puls.polaczenia, &puls.p95, &puls.bledy}) {
            EXPECT_EQ(seria->teraz.size(), points) << file;
            ASSERT_EQ(seria->cienie.size(), shadows) << file;
            // A shadow has as many points as the current series, so the two can be laid over each
            // other by index.
            for (const auto& cien : seria->cienie)
                EXPECT_EQ(cien.size(), points) << file;
        }
    }
    // The relay's restart in the night left three points without a value.
    const auto day = rwDecodeFixture<RwTeraz>("teraz-24h.json").puls.zapytania.teraz;
    EXPECT_EQ(day[196], (Point{1798511100, 9.67}));
    // A point without a value keeps its time and its place. Dropping it would shift the later
    // indexes: day[199] is still 3 × 300 seconds after day[196].
    EXPECT_EQ(day[197], (Point{1798511400, std::nullopt}));
    EXPECT_EQ(day[199], (Point{1798512000, std::nullopt}));
}

TEST(RwTeraz, ReadsTheViewWithoutContainerOrOptionalFigures)
{
    const auto teraz = rwDecodeFixture<RwTeraz>("teraz-bez-kontenera.json");
    // No container is a valid answer, so callers have to test kontener before reading through it.
    EXPECT_EQ(teraz.miejsce.kontener, std::nullopt);
    EXPECT_EQ(teraz.miejsce.dyskWolny, std::nullopt);
    EXPECT_EQ(teraz.miejsce.dyskRazem, std::nullopt);
    EXPECT_EQ(teraz.biezace.polaczenia, std::nullopt); // sent as null
    EXPECT_EQ(teraz.biezace.p95, std::nullopt);
    EXPECT_TRUE(teraz.paczki.wgrywa.empty());
    EXPECT_TRUE(teraz.naBiezaco.empty());
    EXPECT_EQ(teraz.wersja, std::nullopt);
    EXPECT_FALSE(teraz.relay);
    // A null container reads as a missing one.
    const auto nulled =
        rwDecodeChanged<RwTeraz>("teraz-1h.json", [](Json::Value& v) { v["miejsce"]["kontener"] = nullptr; });
    EXPECT_EQ(nulled.miejsce.kontener, std::nullopt);
}

TEST(RwTeraz, PointsOfAnyLengthAreKeptForTheChartsToSkip)
{
    // The decoder does not check how many entries a point has, so reading its second entry is
    // valid only after a look at its size.
    const auto seria = rwDecode<RwSeria>(R"({"teraz":[[1],[null,4],[1,2,3],[],[5,null]],"cienie":[[],[[0.5,1e2]]]})");
    // Here {1} is a point with the single value 1, {} is a point with no entries, and {5,
    // std::nullopt} has two entries of which the second is empty.
    const RwPunkty expected{{1}, {std::nullopt, 4}, {1, 2, 3}, {}, {5, std::nullopt}};
    EXPECT_EQ(seria.teraz, expected);
    EXPECT_EQ(seria.cienie, (std::vector<RwPunkty>{{}, {{0.5, 100}}}));
}

TEST(RwTeraz, ContainerTitles)
{
    // The region is put in capitals and joined with a dot only when it is not empty. Only the
    // generic name is translated: "eu-central-1" gives "Kontener S3 · EU-CENTRAL-1" in Polish and
    // "S3 container · EU-CENTRAL-1" in English.
    const std::tuple<bool, const char*, Language, const char*> cases[] = {
        {true, "", Language::pl, "OVH Object Storage"},
        {true, "gra", Language::pl, "OVH Object Storage · GRA"},
        {true, "waw", Language::en, "OVH Object Storage · WAW"},
        {false, "", Language::pl, "Kontener S3"},
        {false, "eu-central-1", Language::pl, "Kontener S3 · EU-CENTRAL-1"},
        {false, "eu-central-1", Language::en, "S3 container · EU-CENTRAL-1"},
    };
    for (const auto& [ovh, region, language, title] : cases) {
        // tytul() takes no language argument, so the binding has to be a named local that lives
        // until both titles have been read.
        const Language::Binding bound{language};
        RwTeraz::Kontener kontener;
        kontener.ovh = ovh;
        kontener.region = QString(region);
        EXPECT_EQ(kontener.tytul(), QString(title)) << region;
        EXPECT_EQ(rwContainerLabel(kontener), QString(title)) << region;
    }
}

TEST(RwTeraz, AnyFaultFailsTheWholeAnswer)
{
    const auto live = rwSpoiler<RwTeraz>("teraz-1h.json");
    const auto pulse = rwSpoiler<RwPuls>("puls.json");
    // Each case makes one change to an answer that otherwise decodes. Null is refused for a
    // required member such as relay, though it reads as missing for an optional one such as p95.
    // Counts must be whole and fit 64 signed bits: 9223372036854775808 is one more than the
    // largest value.
    const RwRefusal cases[] = {
        {"pulse without its clock", pulse([](Json::Value& v) { v.erase("teraz"); })},
        {"pulse p95 as text", pulse([](Json::Value& v) { v["p95"] = "87"; })},
        {"pulse relay null", pulse([](Json::Value& v) { v["relay"] = nullptr; })},
        {"a badge of a fraction", pulse([](Json::Value& v) { v["odznaki"]["nazwy"] = 2.5; })},
        {"a fraction of parcels uploading", live([](Json::Value& v) { v["paczki"]["ile_wgrywa"] = 3.5; })},
        {"parcels waiting beyond 64 bits",
         live([](Json::Value& v) { v["paczki"]["ile_czeka"] = 9223372036854775808.0; })},
        {"items as text", live([](Json::Value& v) { v["paczki"]["czeka"][0]["rzeczy"] = "24"; })},
        {"a parcel without its route", live([](Json::Value& v) { v["paczki"]["wgrywa"][1].erase("droga"); })},
        {"a state that is not text", live([](Json::Value& v) { v["paczki"]["wgrywa"][0]["stan"] = 1; })},
        {"a text inside a point", live([](Json::Value& v) { v["puls"]["p95"]["teraz"][3][1] = "87"; })},
        {"a null point", live([](Json::Value& v) { v["puls"]["bledy"]["cienie"][0][0] = nullptr; })},
        {"no shadows", live([](Json::Value& v) { v["puls"]["zapytania"].erase("cienie"); })},
        {"a series missing", live([](Json::Value& v) { v["puls"].erase("polaczenia"); })},
        {"container copies of a fraction", live([](Json::Value& v) { v["miejsce"]["kontener"]["kopie"] = 0.5; })},
        {"container region null", live([](Json::Value& v) { v["miejsce"]["kontener"]["region"] = nullptr; })},
        {"container as a list", live([](Json::Value& v) { v["miejsce"]["kontener"] = Json::Value::array(); })},
        {"no disk reserve", live([](Json::Value& v) { v["miejsce"].erase("min_wolne"); })},
        {"a log line of a fractional number", live([](Json::Value& v) { v["na_biezaco"][2]["n"] = 1198.5; })},
        {"events as an object", live([](Json::Value& v) { v["na_biezaco"] = Json::Value::object(); })},
        {"version as a number", live([](Json::Value& v) { v["wersja"] = 2; })},
    };
    expectEachRefused(cases);
}

TEST(RwPaczka, EqualAndHashedOverEveryField)
{
    const RwPaczka onDisk{1024, std::nullopt, 1, "kod", 0.0, std::nullopt, std::nullopt};
    RwPaczka inContainer = onDisk;
    inContainer.magazyn = QString("s3");
    EXPECT_NE(onDisk, inContainer);
    RwPaczka negativeZero = onDisk;
    // Negative zero equals zero but has other bits. Since the two parcels are equal their hashes
    // must be too, so a hash over the raw bytes of wiek would break hashed containers.
    negativeZero.wiek = -0.0;
    EXPECT_EQ(onDisk, negativeZero);
    EXPECT_EQ(qHash(onDisk, 7), qHash(negativeZero, 7));
    // Unequal values may share a hash in principle, but a failure here most likely means that
    // magazyn has dropped out of qHash.
    EXPECT_NE(qHash(onDisk), qHash(inContainer));
    // Whole numbers written as 1024.0 and 1.0 are accepted, and both a null stan and an absent
    // magazyn end up as nullopt.
    const auto read = rwDecode<RwPaczka>(R"({"waga":1024.0,"rzeczy":1.0,"droga":"kod","wiek":-0.0,"stan":null})");
    EXPECT_EQ(read, onDisk);
    EXPECT_EQ(qHash(read), qHash(onDisk));
}
