/*
 * Reads the traffic and machine samples for the periods the console offers, along with a sparse
 * sample of each, and compares them with values written out by hand. The sparse samples show what
 * a server with no traffic or a host that reports little may leave empty. A further test checks
 * that equality reaches into nested series and that equal rows hash alike. The last one spoils
 * samples one change at a time and expects every such answer to be refused.
 */
#include "kit/console/RwRuch.h"
#include "kit/console/RwMaszyna.h"

#include "tests/kit/console/RwFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace plivok;
using namespace plivok::test;

using Point = std::vector<std::optional<double>>;

TEST(RwRuch, ReadsTheTrafficOfAPeriod)
{
    const auto ruch = rwDecodeFixture<RwRuch>("ruch-30d.json");
    EXPECT_EQ(ruch.okres, u"30d");
    // Seven entries and each of the seven names found means exactly this set, so a new route in
    // the sample fails until it is listed.
    ASSERT_EQ(ruch.drogi.size(), 7u);
    for (const char* route : {"own", "contact", "find", "kod", "invite", "link", "www"})
        EXPECT_TRUE(ruch.drogi.contains(route)) << route;
    const auto& contact = ruch.drogi.at("contact");
    EXPECT_EQ(contact.suma, 22422);
    EXPECT_EQ(contact.poprzednio, 21579);
    EXPECT_EQ(contact.seria.size(), 240u);
    EXPECT_EQ(ruch.razem, 58729);
    EXPECT_EQ(ruch.poprzednio, 56502);
    // Well beyond 32 bits, like the next count, so narrowing these fields would lose the value.
    EXPECT_EQ(ruch.przezSerwer, 1250927700000);
    EXPECT_EQ(ruch.doKontenera, 875062100000);
    EXPECT_EQ(ruch.medianaOdbioru, 412.5);
    // Ten buckets against the nine bounds in progi: the last bucket holds what lies beyond the
    // highest bound. In this sample the buckets add up to 58729, the same as razem.
    EXPECT_EQ(ruch.odbior, (std::vector<double>{8222, 6460, 5286, 9397, 7047, 7635, 5873, 4698, 2936, 1175}));
    EXPECT_EQ(ruch.progi, (std::vector<double>{10, 30, 60, 300, 900, 3600, 21600, 86400, 604800}));
    const std::map<QString, double> outcomes{
        {"odebrane", 53443}, {"odrzucone", 705}, {"porzucone", 998}, {"wygasle", 3582}};
    EXPECT_EQ(ruch.wyniki, outcomes);
    EXPECT_EQ(ruch.przegladarki.at("Samsung Internet"), 426);
    EXPECT_EQ(ruch.przegladarki.at("aplikacja Plivok"), 355);
    EXPECT_EQ(ruch.urzadzenia.doba, 1843);
    EXPECT_EQ(ruch.urzadzenia.tydzien, 3120);
    EXPECT_EQ(ruch.urzadzenia.miesiac, 4388);
    EXPECT_EQ(ruch.urzadzenia.wszystkie, 6012);
    EXPECT_EQ(ruch.konta.dzis, 37);
    EXPECT_EQ(ruch.konta.limit, 500);
    // A point is a list of two numbers in a fixed order, and the second may be missing, which is
    // why its elements are optional.
    EXPECT_EQ(ruch.konta.seria.front(), (Point{1795957200, 13}));

    for (const char* okres : {"1h", "24h", "7d", "12m"}) {
        // A named string, because c_str() points into it and must stay valid during the decode on
        // the next line.
        const auto file = "ruch-" + std::string(okres) + ".json";
        EXPECT_EQ(rwDecodeFixture<RwRuch>(file.c_str()).okres, QString(okres));
    }
}

TEST(RwRuch, ReadsAServerThatCarriedNothing)
{
    // With no traffic the maps and lists are present but empty, while the median and the container
    // total have no value at all. Code that shows them must handle nullopt and not expect zero.
    const auto ruch = rwDecodeFixture<RwRuch>("ruch-pusty.json");
    EXPECT_TRUE(ruch.drogi.empty());
    EXPECT_TRUE(ruch.odbior.empty());
    EXPECT_TRUE(ruch.wyniki.empty());
    EXPECT_TRUE(ruch.przegladarki.empty());
    EXPECT_EQ(ruch.doKontenera, std::nullopt);
    EXPECT_EQ(ruch.medianaOdbioru, std::nullopt);
    EXPECT_EQ(ruch.okres, u"24h");
}

TEST(RwMaszyna, ReadsTheMachineOfAPeriod)
{
    const auto maszyna = rwDecodeFixture<RwMaszyna>("maszyna-24h.json");
    EXPECT_EQ(maszyna.opis.host, u"przekaz-waw-1"_qs);
    EXPECT_EQ(maszyna.opis.system, u"Debian GNU/Linux 12 (bookworm)"_qs);
    EXPECT_EQ(maszyna.opis.rdzenie, 8);
    EXPECT_EQ(maszyna.opis.odStartu, 1912330.4);
    EXPECT_EQ(maszyna.opis.wersja, u"2.14.3"_qs);
    // Series in one answer differ in length: 288 points here, 72 in the p95 series of a route
    // below. Don't index one by the position in another.
    EXPECT_EQ(maszyna.cpu.teraz.size(), 288u);
    EXPECT_EQ(maszyna.cpu.cienie.size(), 2u);
    EXPECT_EQ(maszyna.ram.razem, 17179869184);
    EXPECT_EQ(maszyna.ram.cienie.size(), 2u);
    EXPECT_EQ(maszyna.dysk.razem, 480103981056);
    EXPECT_EQ(maszyna.biezace.cpu, 21.6);
    EXPECT_EQ(maszyna.biezace.ram, 8134023168);
    EXPECT_EQ(maszyna.biezace.dyskWolny, 287315066880);
    EXPECT_EQ(maszyna.biezace.siecS, 19244032);
    ASSERT_EQ(maszyna.drogi.size(), 7u);
    const auto& put = maszyna.drogi[0];
    EXPECT_EQ(put.droga, u"PUT /api/object");
    EXPECT_EQ(put.naMin, 412);
    EXPECT_EQ(put.p50, 38.2);
    EXPECT_EQ(put.p95, 181.5);
    EXPECT_EQ(put.p99, 640);
    EXPECT_EQ(put.bledyProc, 0.21);
    EXPECT_EQ(put.seriaP95.size(), 72u);
    EXPECT_EQ(put.seriaP95.front(), (Point{1798452300, 143.1}));
    // A route whose percentiles are unknown still has its row and its series; only the values are
    // missing.
    const auto& page = maszyna.drogi[6];
    EXPECT_EQ(page.droga, u"GET /s/{kod}");
    EXPECT_EQ(page.p50, std::nullopt);
    EXPECT_EQ(page.p99, std::nullopt);
    // A point without a value is kept with its first number, so a gap stays in its place in the
    // series instead of shortening it.
    EXPECT_EQ(page.seriaP95.front(), (Point{1798452300, std::nullopt}));
    ASSERT_EQ(maszyna.uslugi.size(), 5u);
    EXPECT_EQ(maszyna.uslugi[1], (RwMaszyna::Usluga{"plivok-relay.service", "Przekaźnik paczek Plivok", true,
                                                    UnixTime{1797934189}, 2, 1203765248}));
    // A stopped service stays in the list with dziala false, and its restart count may be unknown.
    EXPECT_FALSE(maszyna.uslugi[3].dziala);
    EXPECT_EQ(maszyna.uslugi[3].restarty, std::nullopt);
    EXPECT_EQ(maszyna.uslugi[4].od, std::nullopt);
    EXPECT_EQ(maszyna.uslugi[4].restarty, std::nullopt); // sent as null
    EXPECT_EQ(maszyna.certyfikat, UnixTime{1802604600});
    EXPECT_TRUE(maszyna.relay);
    EXPECT_EQ(maszyna.okres, u"24h");
}

TEST(RwMaszyna, ReadsAHostThatSaysLittle)
{
    // Nearly everything about the host may be unknown and the answer still reads. Compare the
    // refusals at the end, where a missing siec_s fails: a field that may be empty has to be
    // declared so one by one.
    const auto maszyna = rwDecodeFixture<RwMaszyna>("maszyna-skromna.json");
    EXPECT_EQ(maszyna.opis.host, std::nullopt);
    EXPECT_EQ(maszyna.opis.system, std::nullopt);
    EXPECT_EQ(maszyna.opis.rdzenie, std::nullopt);
    EXPECT_EQ(maszyna.opis.odStartu, std::nullopt);
    EXPECT_EQ(maszyna.opis.wersja, std::nullopt);
    EXPECT_EQ(maszyna.biezace.cpu, std::nullopt);
    EXPECT_EQ(maszyna.biezace.ram, std::nullopt);
    EXPECT_EQ(maszyna.biezace.dyskWolny, std::nullopt);
    EXPECT_EQ(maszyna.dysk.razem, std::nullopt);
    EXPECT_EQ(maszyna.certyfikat, std::nullopt); // sent as null
    EXPECT_TRUE(maszyna.uslugi.empty());
    EXPECT_FALSE(maszyna.relay);
    // The sample sends null for the certificate; removing the key altogether must give the same
    // result.
    const auto unsent =
        rwDecodeChanged<RwMaszyna>("maszyna-skromna.json", [](Json::Value& v) { v.erase("certyfikat"); });
    EXPECT_EQ(unsent.certyfikat, std::nullopt);
}

TEST(RwMaszyna, RoutesAndServicesCompareOverEveryField)
{
    const auto maszyna = rwDecodeFixture<RwMaszyna>("maszyna-7d.json");
    auto service = maszyna.uslugi[3];
    // The test needs a service with no restart count. If the sample gained one, the comparison
    // with zero below would no longer show anything.
    ASSERT_EQ(service.restarty, std::nullopt);
    auto restartedNever = service;
    // Zero restarts is a known count and must not compare equal to an unknown one.
    restartedNever.restarty = 0;
    EXPECT_NE(service, restartedNever);
    auto route = maszyna.drogi[1];
    auto changed = route;
    // Changes a single value inside one point of the series, the deepest level of a route. The
    // dereference relies on that point having a value in this sample.
    changed.seriaP95[10][1] = *changed.seriaP95[10][1] + 0.1;
    EXPECT_NE(route, changed);
    // The copy was changed, not the original, so the inequality above comes from that one value.
    EXPECT_EQ(route, maszyna.drogi[1]);
    // Both sides use the same seed, as hashes made with different seeds can't be compared. Unequal
    // rows aren't checked for different hashes, because a collision is allowed.
    EXPECT_EQ(qHash(route, 3), qHash(maszyna.drogi[1], 3));
    EXPECT_EQ(qHash(service, 3), qHash(maszyna.uslugi[3], 3));
}

TEST(RwRuch, AnyFaultFailsTheWholeAnswer)
{
    const auto traffic = rwSpoiler<RwRuch>("ruch-7d.json");
    const auto machine = rwSpoiler<RwMaszyna>("maszyna-12m.json");
    // Several rows mark the limits of what may be empty: a point may hold null, but a bucket in
    // odbior may not, and the restart count may be unknown but not a fraction or beyond 64 bits.
    // The field drogi has a different shape in the two records, a map by route for traffic and a
    // list for the machine, so an object in the second is refused.
    const RwRefusal cases[] = {
        {"no bucket bounds", traffic([](Json::Value& v) { v.erase("progi"); })},
        {"no period", traffic([](Json::Value& v) { v.erase("okres"); })},
        {"a route without its sum", traffic([](Json::Value& v) { v["drogi"]["kod"].erase("suma"); })},
        {"a route of null", traffic([](Json::Value& v) { v["drogi"]["own"] = nullptr; })},
        {"an outcome of text", traffic([](Json::Value& v) { v["wyniki"]["odebrane"] = "1"; })},
        {"a bucket of null", traffic([](Json::Value& v) { v["odbior"][3] = nullptr; })},
        {"accounts as a list", traffic([](Json::Value& v) { v["konta"] = Json::Value::array(); })},
        {"no monthly devices", traffic([](Json::Value& v) { v["urzadzenia"].erase("miesiac"); })},
        {"median as text", traffic([](Json::Value& v) { v["mediana_odbioru"] = "7 min"; })},
        {"no network now", machine([](Json::Value& v) { v["biezace"].erase("siec_s"); })},
        {"cores of a fraction", machine([](Json::Value& v) { v["opis"]["rdzenie"] = 7.5; })},
        {"restarts of a fraction", machine([](Json::Value& v) { v["uslugi"][0]["restarty"] = 0.5; })},
        {"restarts beyond 64 bits", machine([](Json::Value& v) { v["uslugi"][0]["restarty"] = 1e20; })},
        {"a text inside a route's point", machine([](Json::Value& v) { v["drogi"][0]["seria_p95"][0][1] = "x"; })},
        {"a service without its name", machine([](Json::Value& v) { v["uslugi"][2].erase("nazwa"); })},
        {"routes as an object", machine([](Json::Value& v) { v["drogi"] = Json::Value::object(); })},
        {"certificate as text", machine([](Json::Value& v) { v["certyfikat"] = "2027-02-14"; })},
        {"memory without its shadows", machine([](Json::Value& v) { v["ram"].erase("cienie"); })},
    };
    expectEachRefused(cases);
}
