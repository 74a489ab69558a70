// The headline of every statistics screen, over each sample answer of the stand-in server and over the
// records a test puts there. Every sentence is written out here from the sample's figures by hand.
#include "app/console/statistics/RwMaszynaStan.h"
#include "app/console/statistics/RwRuchStan.h"
#include "app/console/statistics/RwTerazStan.h"

#include "base/Language.h"
#include "tests/app/console/SignedConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace plivok {
namespace {

using Doc = SerwerStan::Doc;
using Signed = test::SignedConsole;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

/// The sample answer `name` of the stand-in server.
Doc sample(const char* name)
{
    std::ifstream file(std::filesystem::path(PLIVOK_SERWER_FIXTURES) / (std::string(name) + ".json"));
    return Doc::parse(file);
}

TEST(RwStatsHeadlines, LiveScreenOverEverySample)
{
    const Language::Binding bound{Language::pl};
    const auto picked = u8("Dziś odebrano 1\u00a0286, o tej porze wczoraj 1\u00a0174.");
    // With the S3 container every period tells the counts on the table alone: 3 uploading, 212 waiting.
    {
        Signed rig{{}, ReruvuEkran::teraz};
        RwTerazStan stan;
        stan.setReruvu(&rig.console.model());
        for (const char* okres : {"1h", "24h", "7d", "30d", "12m"}) {
            rig.console.model().setPeriod(QString::fromLatin1(okres));
            rig.console.settle();
            ASSERT_TRUE(stan.gotowy()) << okres;
            EXPECT_EQ(stan.okres(), QString::fromLatin1(okres));
            EXPECT_EQ(stan.zdanie(), u8("Wgrywanie · 3   Do odbioru · 212")) << okres;
            EXPECT_EQ(stan.pod(), picked) << okres;
        }
    }
    const struct {
        const char* name;
        StandInConsole::Options options;
        Doc patch;
        const char* zdanie;
    } cases[] = {
        {"relay down", {.relayDown = true}, Doc::object(), "Stół jest pusty: nic nie jest w drodze."},
        // 3 uploading and 6 downloading are 9 on their way; 212 waiting takes the many form.
        {"no container", {}, {{"miejsce", {{"kontener", nullptr}}}}, "9 paczek w drodze, 212 czeka na odbiór."},
        // 1.6 downloads count as 1, so 3 on their way; 22 waiting take the few form.
        {"few",
         {},
         {{"miejsce", {{"kontener", nullptr}}}, {"paczki", {{"ile_wgrywa", 2}, {"odbiera", 1.6}, {"ile_czeka", 22}}}},
         "3 paczki w drodze, 22 czekają na odbiór."},
        {"one uploading",
         {},
         {{"miejsce", {{"kontener", nullptr}}}, {"paczki", {{"ile_wgrywa", 1}, {"odbiera", 0.6}, {"ile_czeka", 0}}}},
         "1 paczka w drodze, 0 czeka na odbiór."},
    };
    for (const auto& row : cases) {
        Signed rig{row.options, ReruvuEkran::teraz, nullptr, {{"teraz", row.patch}}};
        RwTerazStan stan;
        stan.setReruvu(&rig.console.model());
        ASSERT_TRUE(stan.gotowy()) << row.name;
        EXPECT_EQ(stan.zdanie(), u8(row.zdanie)) << row.name;
        EXPECT_EQ(stan.pod(), picked) << row.name;
    }
    const Language::Binding english{Language::en};
    Signed rig{{}, ReruvuEkran::teraz, nullptr, {{"teraz", {{"miejsce", {{"kontener", nullptr}}}}}}};
    RwTerazStan stan;
    stan.setReruvu(&rig.console.model());
    EXPECT_EQ(stan.zdanie(), u8("9 parcels on their way, 212 waiting for pickup."));
    EXPECT_EQ(stan.pod(), u8("Picked up today: 1,286; by this time yesterday: 1,174."));
}

TEST(RwStatsHeadlines, TrafficScreenOfAServerThatCarriedNothing)
{
    const Language::Binding bound{Language::pl};
    // The empty sample, a day: no previous period to compare with, nothing through the server, no container
    // and no median.
    StandInConsole console{{}};
    console.server().seed("ruch", [empty = sample("ruch-pusty")](Doc& record) { record = empty; });
    console.start();
    console.open();
    console.model().select(ReruvuEkran::ruch);
    console.settle();
    RwRuchStan stan;
    stan.setReruvu(&console.model());
    ASSERT_TRUE(stan.gotowy());
    EXPECT_EQ(stan.zdanie(), u8("Przez ostatnią dobę 0 paczek."));
    EXPECT_EQ(stan.pod(), u8("Przez serwer przeszło 0 B."));
    EXPECT_TRUE(stan.drogi().isEmpty());
    EXPECT_TRUE(stan.przegladarki().isEmpty());
    EXPECT_EQ(stan.wyniki().size(), 4);

    // 40 parcels the day before and none now: all of them less.
    Signed fell{{}, ReruvuEkran::ruch, "24h", {{"ruch", {{"razem", 0}, {"poprzednio", 40}}}}};
    stan.setReruvu(&fell.console.model());
    EXPECT_TRUE(stan.zdanie().endsWith(u8(" 0 paczek, o 100% mniej niż dobę wcześniej.")))
        << stan.zdanie().toStdString();
}

TEST(RwStatsHeadlines, MachineScreenOverEverySampleAndItsAlarms)
{
    const Language::Binding bound{Language::pl};
    // 21.6% of the processor; 8 134 023 168 of 17 179 869 184 bytes of memory.
    Signed periods{{}, ReruvuEkran::maszyna};
    for (const char* okres : {"1h", "24h", "7d", "30d", "12m"}) {
        periods.console.model().setPeriod(QString::fromLatin1(okres));
        periods.console.settle();
        RwMaszynaStan stan;
        stan.setReruvu(&periods.console.model());
        ASSERT_TRUE(stan.gotowy()) << okres;
        EXPECT_EQ(stan.okres(), QString::fromLatin1(okres));
        EXPECT_EQ(stan.zdanie(), u8("Serwer ma zapas: procesor 22%, pamięć 8,1 GB z 17 GB.")) << okres;
        EXPECT_FALSE(stan.alarm()) << okres;
    }
    const struct {
        const char* name;
        StandInConsole::Options options;
        Doc patch;
        const char* zdanie;
        bool alarm;
    } cases[] = {
        {"loaded",
         {},
         {{"biezace", {{"cpu", 91.4}}}},
         "Serwer jest pod obciążeniem: procesor 91%, pamięć 8,1 GB z 17 GB.",
         false},
        // The live record's reserve is 20 GB: 22.4 GB free is under a quarter above it.
        {"disk",
         {},
         {{"biezace", {{"dysk_wolny", 22.4e9}}}},
         "Na dysku zostało 22 GB. Rezerwa na dysku wynosi 20 GB.",
         true},
        {"disk at the edge",
         {},
         {{"biezace", {{"dysk_wolny", 25e9}}}},
         "Serwer ma zapas: procesor 22%, pamięć 8,1 GB z 17 GB.",
         false},
        {"no total memory",
         {},
         {{"ram", {{"razem", nullptr}}}},
         "Serwer ma zapas: procesor 22%, pamięć 8,1 GB.",
         false},
        {"relay down", {.relayDown = true}, Doc::object(), "Serwer Plivoka nie odpowiada.", true},
    };
    for (const auto& row : cases) {
        Signed rig{row.options, ReruvuEkran::maszyna, nullptr, {{"maszyna", row.patch}}};
        RwMaszynaStan stan;
        stan.setReruvu(&rig.console.model());
        ASSERT_TRUE(stan.gotowy()) << row.name;
        EXPECT_EQ(stan.zdanie(), u8(row.zdanie)) << row.name;
        EXPECT_EQ(stan.alarm(), row.alarm) << row.name;
    }
    {
        const Language::Binding english{Language::en};
        Signed rig{{}, ReruvuEkran::maszyna};
        RwMaszynaStan stan;
        stan.setReruvu(&rig.console.model());
        EXPECT_EQ(stan.zdanie(), u8("The server has room to spare: processor 22%, memory 8.1 GB of 17 GB."));
    }

    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    const struct {
        double days;
        const char* ending;
        bool alarm;
    } certificates[] = {{30.5, ", za 30 dni", false}, {6.5, ", za 6 dni", true}, {-3.2, ", za -3 dni", true}};
    for (const auto& row : certificates) {
        Signed rig{{}, ReruvuEkran::maszyna, nullptr, {{"maszyna", {{"certyfikat", now + row.days * 86'400}}}}};
        RwMaszynaStan stan;
        stan.setReruvu(&rig.console.model());
        EXPECT_TRUE(stan.certyfikat().endsWith(u8(row.ending))) << stan.certyfikat().toStdString();
        EXPECT_EQ(stan.certyfikatAlarm(), row.alarm) << row.days;
    }
}

TEST(RwStatsHeadlines, FixedTablesReadInTheLanguageTheyAreShownIn)
{
    // Worded once, yet a process that shows both languages shows each table in both.
    {
        const Language::Binding bound{Language::pl};
        EXPECT_EQ(rwRouteLabels().front().second, u8("Między własnymi urządzeniami"));
        EXPECT_EQ(rwPickupBucketLabel(12), u8("dłużej"));
    }
    const Language::Binding english{Language::en};
    EXPECT_EQ(rwRouteLabels().front().second, u8("Between own devices"));
    EXPECT_EQ(rwPickupBucketLabel(12), u8("longer"));
}

} // namespace
} // namespace plivok
