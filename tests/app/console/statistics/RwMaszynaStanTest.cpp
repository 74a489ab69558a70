#include "app/console/statistics/RwMaszynaStan.h"
#include "app/console/look/RwFormat.h"

#include "base/Language.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// An index past the end gives an empty map, whose keys read as false, 0 or empty text. A missing
// row therefore fails a text check instead of crashing, but would pass a check for false.
QVariantMap at(const QVariantList& list, int i)
{
    return list.value(i).toMap();
}

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, which does not look into an unnamed
// namespace, so this stands between the two unnamed blocks. A failed comparison then shows the
// sentence and its alarm.
void PrintTo(const RwVerdict& verdict, std::ostream* out)
{
    *out << verdict.text.toStdString() << (verdict.alarm ? " (alarm)" : "");
}

namespace {

// The first row has a low disk, a silent relay and a busy processor at once, and the disk wins;
// the fifth shows the relay winning over the load. The disk alarm needs less than the reserve and
// a quarter: with 10 GB reserved, 12 GB raises it and exactly 12.5 GB does not. Load counts as
// heavy from 85% on the unrounded figure, so 84.9 prints as 85% and still has room to spare. Heavy
// load is worded but raises no alarm.
TEST(RwMaszynaStan, PutsTheDiskFirstThenTheRelayThenTheLoad)
{
    const Language::Binding bound{Language::pl};
    const struct {
        // An empty optional is a figure the server did not give. Its part of the sentence is
        // dropped: without razem the memory reads "4,2 GB" with no total after it.
        std::optional<double> cpu, ram, razem, dysk, reserve;
        bool relay;
        const char* zdanie;
        bool alarm;
    } cases[] = {
        {95, {}, {}, 12e9, 10e9, false, "Na dysku zostało 12 GB. Rezerwa na dysku wynosi 10 GB.", true},
        {20, {}, {}, 12.5e9, 10e9, true, "Serwer ma zapas: procesor 20%.", false},
        {20, {}, {}, 1e9, 0, true, "Serwer ma zapas: procesor 20%.", false},
        {20, {}, {}, 1e9, {}, true, "Serwer ma zapas: procesor 20%.", false},
        {95, {}, {}, {}, 10e9, false, "Serwer Plivoka nie odpowiada.", true},
        {85, 4.2e9, {}, {}, {}, true, "Serwer jest pod obciążeniem: procesor 85%, pamięć 4,2 GB.", false},
        {84.9, 4.2e9, 16e9, {}, {}, true, "Serwer ma zapas: procesor 85%, pamięć 4,2 GB z 16 GB.", false},
        {{}, {}, {}, {}, {}, true, "Serwer odpowiada.", false},
        {{}, 4.2e9, 16e9, {}, {}, true, "Serwer ma zapas: pamięć 4,2 GB z 16 GB.", false},
    };
    for (const auto& row : cases) {
        RwMaszyna m;
        m.biezace.cpu = row.cpu;
        m.biezace.ram = row.ram;
        m.ram.razem = row.razem;
        m.biezace.dyskWolny = row.dysk;
        m.relay = row.relay;
        // The reserve is passed beside the record, not read from it. Comparing whole verdicts
        // makes the text and the alarm both count.
        EXPECT_EQ(rwMachineHeadline(m, row.reserve), (RwVerdict{u8(row.zdanie), row.alarm})) << row.zdanie;
    }
}

// Parts are joined in the fixed order host, cores, version, whichever was filled in first, and an
// empty part leaves no stray comma.
TEST(RwMaszynaStan, DescribesOnlyWhatTheServerGave)
{
    const Language::Binding bound{Language::pl};
    RwMaszyna::Opis opis;
    EXPECT_EQ(rwMachineDescription(opis), u8(""));
    opis.wersja = QStringLiteral("2.14.3");
    EXPECT_EQ(rwMachineDescription(opis), u8("Plivok 2.14.3"));
    opis.rdzenie = 2;
    opis.host = QStringLiteral("h");
    EXPECT_EQ(rwMachineDescription(opis), u8("h, 2 rdzenie, Plivok 2.14.3"));
}

TEST(RwMaszynaStan, CountsTheCertificatesDaysAlsoBelowZeroOnceItHasExpired)
{
    const Language::Binding bound{Language::pl};
    const double now = 1798538400; // 29 December 2026, 10:00 UTC
    // A certificate that could not be read is told in words and is not an alarm by itself.
    EXPECT_EQ(rwCertificateLine({}, now), (RwVerdict{u8("nie udało się odczytać"), false}));
    // Fourteen full days are the last quiet value. At 13.9 days the end is still on 12 January,
    // 07:36 UTC, but the count is cut to 13 and the alarm goes on.
    EXPECT_EQ(rwCertificateLine(UnixTime{now + 14 * 86400}, now),
              (RwVerdict{u8("12 stycznia 2027, za 14 dni"), false}));
    EXPECT_EQ(rwCertificateLine(UnixTime{now + 13.9 * 86400}, now),
              (RwVerdict{u8("12 stycznia 2027, za 13 dni"), true}));
    // Expired two and a half days ago: the days are cut toward zero, below it.
    EXPECT_EQ(rwCertificateLine(UnixTime{now - 2.5 * 86400}, now), (RwVerdict{u8("26 grudnia 2026, za -2 dni"), true}));
    // Half a day past the end is cut to 0 days, so the count alone no longer shows that it has
    // expired; the alarm must.
    EXPECT_EQ(rwCertificateLine(UnixTime{now - 0.5 * 86400}, now), (RwVerdict{u8("wczoraj, za 0 dni"), true}));
    const Language::Binding english{Language::en};
    EXPECT_TRUE(rwCertificateLine(UnixTime{now - 2.5 * 86400}, now).text.endsWith(u8(", in -2 days")));
}

TEST(RwMaszynaStan, WordsRatesErrorsAndServices)
{
    const Language::Binding bound{Language::pl};
    RwMaszyna::Droga edge;
    // The error rate is already a percentage, and the alarm starts at exactly 1, so 0.99 stays
    // below it.
    edge.bledyProc = 1;
    RwMaszyna::Droga below;
    below.bledyProc = 0.99;
    RwRowsKept kept;
    const auto routes = rwApiRouteRows({edge, below}, kept);
    EXPECT_TRUE(at(routes, 0).value("bledyAlarm").toBool());
    EXPECT_EQ(at(routes, 0).value("bledy").toString(), u8("1,00%"));
    EXPECT_FALSE(at(routes, 1).value("bledyAlarm").toBool());
    EXPECT_EQ(at(routes, 1).value("p50").toString(), u8("-"));

    const double now = 1798538400;
    // The members are filled by position, so their order matters here: unit, description, running,
    // start time, restarts, memory.
    RwMaszyna::Usluga s3{
        QStringLiteral("pliv-s3.service"), QStringLiteral("S3 worker"), true, UnixTime{now - 7200}, 0, {}};
    RwMaszyna::Usluga bare{
        QStringLiteral("pliv-s3"), QStringLiteral("S3 worker"), false, UnixTime{now - 60}, 12000, 5e6};
    RwMaszyna::Usluga other{QStringLiteral("nginx.service"), QStringLiteral("Web server"), true, {}, 3, {}};
    const auto rows = rwServiceRows({s3, bare, other}, now);
    // Listed under the shortened name, a unit with its ending keeps its own description.
    EXPECT_EQ(at(rows, 0).value("nazwa").toString(), u8("pliv-s3"));
    EXPECT_EQ(at(rows, 0).value("opis").toString(), u8("S3 worker"));
    EXPECT_EQ(at(rows, 0).value("od").toString(), u8("2 h"));
    EXPECT_EQ(at(rows, 0).value("restarty").toString(), u8("0"));
    EXPECT_FALSE(at(rows, 0).value("restartyMocne").toBool());
    EXPECT_EQ(at(rows, 0).value("pamiec").toString(), u8("-"));
    EXPECT_EQ(at(rows, 1).value("opis").toString(), u8("Kopie, usuwanie i pobieranie z S3"));
    // A stopped service says so even though its start time, a minute ago, is known.
    EXPECT_EQ(at(rows, 1).value("od").toString(), u8("nie działa"));
    EXPECT_TRUE(at(rows, 1).value("odAlarm").toBool());
    EXPECT_EQ(at(rows, 1).value("restarty").toString(), u8("12000"));
    EXPECT_EQ(at(rows, 2).value("nazwa").toString(), u8("nginx"));
    EXPECT_EQ(at(rows, 2).value("opis").toString(), u8("Web server"));
    // Running without a known start time gives a dash, not an uptime counted from zero.
    EXPECT_EQ(at(rows, 2).value("od").toString(), u8("-"));
    EXPECT_TRUE(at(rows, 2).value("restartyMocne").toBool());
}

TEST(RwMaszynaStan, ShowsTheSampleServersMachine)
{
    const Language::Binding bound{Language::pl};
    StandInConsole console{{}};
    // The sample's certificate has 47 days left, counted from the console's time, which is the system's.
    console.server().seed("maszyna", [](SerwerStan::Doc& record) { record["certyfikat"] = rwNow() + 47 * 86'400; });
    console.start();
    console.open();
    RwMaszynaStan stan;
    stan.setReruvu(&console.model());
    EXPECT_FALSE(stan.gotowy()); // the live record alone is not enough
    console.model().select(ReruvuEkran::maszyna);
    console.settle();
    ASSERT_TRUE(stan.gotowy());
    EXPECT_EQ(stan.zdanie(), u8("Serwer ma zapas: procesor 22%, pamięć 8,1 GB z 17 GB."));
    EXPECT_FALSE(stan.alarm());
    EXPECT_EQ(stan.pod(), u8("przekaz-waw-1, Debian GNU/Linux 12 (bookworm), 8 rdzeni, działa od 22 dni, "
                             "Plivok 2.14.3"));
    EXPECT_EQ(stan.tytulObciazenia(), u8("Obciążenie, ostatnia doba"));
    EXPECT_FALSE(stan.dni());
    const auto tiles = stan.kafle();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(at(tiles, 0).value("wartosc").toString(), u8("22 %"));
    EXPECT_EQ(at(tiles, 2).value("wartosc").toString(), u8("19 MB/s"));
    // The disk tile carries the reserve as its threshold; the processor tile has no such key at
    // all, so a reader must test for it.
    EXPECT_EQ(at(tiles, 3).value("prog").toDouble(), 20e9);
    EXPECT_FALSE(at(tiles, 0).contains("prog"));
    EXPECT_EQ(stan.drogi().size(), 7);
    EXPECT_EQ(at(stan.drogi(), 4).value("bledyAlarm").toBool(), true);
    EXPECT_EQ(at(stan.uslugi(), 3).value("od").toString(), u8("nie działa"));
    // The date depends on the day the test runs, so just the joint before the day count is
    // checked.
    EXPECT_TRUE(stan.certyfikat().contains(u8(", za ")));
    EXPECT_EQ(RwMaszynaStan::osi(QStringLiteral("siec"), 2e6), u8("2 MB/s"));

    // The attached screen follows a new period by itself, but settle has to run first so that the
    // answer is in.
    console.model().setPeriod(QStringLiteral("7d"));
    console.settle();
    EXPECT_TRUE(stan.dni());
}

TEST(RwMaszynaStan, ShowsAServerThatReportsNearlyNothing)
{
    const Language::Binding bound{Language::pl};
    StandInConsole console{{.relayDown = true}};
    console.start();
    console.open();
    console.model().select(ReruvuEkran::maszyna);
    console.settle();
    // Attached after the record arrived, the screen must pick up what the model already holds.
    // Being ready means that there is a record, not that the server is well.
    RwMaszynaStan stan;
    stan.setReruvu(&console.model());
    ASSERT_TRUE(stan.gotowy());
    EXPECT_EQ(stan.zdanie(), u8("Serwer Plivoka nie odpowiada."));
    EXPECT_TRUE(stan.alarm());
    EXPECT_EQ(stan.pod(), u8(""));
    EXPECT_TRUE(stan.drogi().isEmpty());
    EXPECT_TRUE(stan.uslugi().isEmpty());
    EXPECT_EQ(stan.certyfikat(), u8("nie udało się odczytać"));
    EXPECT_TRUE(stan.certyfikatBrak());
    EXPECT_EQ(at(stan.kafle(), 0).value("wartosc").toString(), u8("-"));
}

} // namespace
} // namespace plivok
