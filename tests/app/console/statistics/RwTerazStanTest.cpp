#include "app/console/statistics/RwTerazStan.h"
#include "app/console/look/charts/RwWykresModel.h"

#include "base/Language.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plivok {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// With a container the headline lists uploads and waiting parcels and ignores downloads, so 40 of
// them leave no trace. Without one, uploads and downloads are added as parcels on their way,
// downloads being cut to a whole number first: 5.9 counts as 5, while 0.6 and a NaN count as 0 and
// leave the table empty. The verb follows the waiting count, so 1234 takes the few form because of
// its final 4.
TEST(RwTerazStan, WordsTheHeadlineFromTheCountsOnTheTable)
{
    const struct {
        bool kontener;
        std::int64_t wgrywa, czeka;
        double odbiera;
        Language language;
        const char* zdanie;
    } cases[] = {
        {true, 3, 12, 40, Language::pl, "Wgrywanie · 3   Do odbioru · 12"},
        {true, 0, 0, 0, Language::pl, "Wgrywanie · 0   Do odbioru · 0"},
        {false, 0, 0, 0, Language::pl, "Stół jest pusty: nic nie jest w drodze."},
        {false, 0, 0, 0.6, Language::pl, "Stół jest pusty: nic nie jest w drodze."},
        {false, 2, 0, 1, Language::pl, "3 paczki w drodze, 0 czeka na odbiór."},
        {false, 1, 3, 0, Language::pl, "1 paczka w drodze, 3 czekają na odbiór."},
        {false, 0, 1234, 5.9, Language::pl, "5 paczek w drodze, 1\u00a0234 czekają na odbiór."},
        {false, 0, 0, std::nan(""), Language::pl, "Stół jest pusty: nic nie jest w drodze."},
        {false, 1, 2, 0, Language::en, "1 parcel on their way, 2 waiting for pickup."},
        {true, 3, 12, 0, Language::en, "Uploading · 3   Awaiting pickup · 12"},
    };
    for (const auto& row : cases) {
        const Language::Binding bound{row.language};
        RwTeraz teraz;
        // The presence of a container picks the form; its contents can stay at their defaults.
        if (row.kontener)
            teraz.miejsce.kontener = RwTeraz::Kontener{};
        teraz.paczki.ileWgrywa = row.wgrywa;
        teraz.paczki.ileCzeka = row.czeka;
        teraz.paczki.odbiera = row.odbiera;
        EXPECT_EQ(rwLiveHeadline(teraz), u8(row.zdanie)) << row.zdanie;
    }
}

// Fractions are cut toward zero on both sides, and NaN and infinity become 0. Finite values
// outside the 64-bit range stop at its ends, which has to be settled before the conversion, as
// converting such a double to an integer is undefined in C++.
TEST(RwTerazStan, CutsTheServersCountsWithoutWrapping)
{
    EXPECT_EQ(rwWholeCount(5.9), 5);
    EXPECT_EQ(rwWholeCount(-5.9), -5);
    EXPECT_EQ(rwWholeCount(std::nan("")), 0);
    EXPECT_EQ(rwWholeCount(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(rwWholeCount(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(rwWholeCount(-1e300), std::numeric_limits<std::int64_t>::min());
    // Downloads near the top of the range together with uploads stay at the top, never negative.
    const Language::Binding bound{Language::pl};
    // The download count is already at the maximum when 5 uploads are added, so the sum itself has
    // to be capped as well.
    RwTeraz teraz;
    teraz.paczki.odbiera = 1e300;
    teraz.paczki.ileWgrywa = 5;
    EXPECT_FALSE(rwLiveHeadline(teraz).startsWith(u'-'));
}

// A deck shows no card behind for up to one parcel, one for 2 to 9, two for 10 to 99 and three
// from 100 on. Negative counts are treated as none.
TEST(RwTerazStan, LaysOutDecksAndColumns)
{
    const std::pair<std::int64_t, int> backs[] = {{-4, 0}, {0, 0},  {1, 0},   {2, 1},      {9, 1},
                                                  {10, 2}, {99, 2}, {100, 3}, {1000000, 3}};
    for (const auto& [ile, expected] : backs)
        EXPECT_EQ(rwDeckBacks(ile), expected) << ile;

    // The columns take 36, 28, 20 and 16 percent of the width, but at least 60. At 300 the last
    // would be 48 and is raised to 60, so the four add up to 312, more than the width given.
    const double wide[] = {360, 280, 200, 160};
    const double narrow[] = {108, 84, 60, 60};
    for (int column = 0; column < 4; ++column) {
        EXPECT_NEAR(rwTableColumn(column, 1000), wide[column], 1e-9);
        EXPECT_NEAR(rwTableColumn(column, 300), narrow[column], 1e-9);
    }
}

std::vector<QString> titles(const std::vector<RwStorageSection>& sections)
{
    std::vector<QString> out;
    for (const auto& section : sections)
        out.push_back(section.title);
    return out;
}

TEST(RwTerazStan, BuildsTheStoragePanelAndItsAlarms)
{
    const Language::Binding bound{Language::pl};
    RwTeraz::Miejsce m;
    m.paczki = 3.2e9;
    m.limit = 10e9;
    m.obcy = 5e9;
    m.limitObcy = 5e9;
    m.minWolne = 10e9;
    m.dyskRazem = 100e9;
    m.dyskWolny = 12e9;

    auto sections = rwStorageSections(m);
    ASSERT_EQ(titles(sections), (std::vector<QString>{u8("Dysk serwera"), u8("Od innych osób")}));
    // This refers into sections and is good until sections is assigned again further down.
    const auto& disk = sections[0].lines;
    ASSERT_EQ(disk.size(), 3u);
    EXPECT_EQ(disk[0].value, u8("3,2 GB z 10 GB"));
    EXPECT_FALSE(disk[0].alarm);
    EXPECT_TRUE(disk[1].alarm); // 12 GB free is within a quarter of the 10 GB reserve
    EXPECT_EQ(disk[1].prog, 10e9);
    EXPECT_EQ(disk[2].text, u8("Rezerwa na dysku · 10 GB"));
    EXPECT_TRUE(sections[1].lines[0].alarm); // the shared limit reached exactly

    // Exactly a quarter above the 10 GB reserve is enough to silence the alarm.
    m.dyskWolny = 12.5e9;
    EXPECT_FALSE(rwStorageSections(m)[0].lines[1].alarm);
    // Without the disk's total both the free space and the reserve lines go, and just the parcels'
    // own line is left.
    m.dyskRazem.reset();
    EXPECT_EQ(rwStorageSections(m)[0].lines.size(), 1u);

    RwTeraz::Kontener k;
    k.ovh = true;
    k.region = QStringLiteral("waw");
    k.wlaczony = true;
    // A limit of 0 is a real limit, not a missing one, so even an empty container has reached it.
    k.limit = 0;
    m.kontener = k;
    sections = rwStorageSections(m);
    // The container's section is put before the two that were there, which shifts their indexes by
    // one.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].title, u8("OVH Object Storage · WAW"));
    EXPECT_TRUE(sections[0].lines[0].alarm); // a limit of 0 reads as reached
    EXPECT_FALSE(sections[0].lines[0].help.isEmpty());
    EXPECT_EQ(sections[0].lines[2].text, u8("Pobieranie w przeglądarce przez serwer."));
    EXPECT_EQ(sections[0].lines.size(), 3u); // nothing to delete, no copies

    k.ovh = false;
    k.region.clear();
    // Switched off takes the place of the line about browser downloads, even though przegladarka
    // is set to true next to it.
    k.wlaczony = false;
    k.przegladarka = true;
    // One count above zero is enough to bring the fourth line, which then tells both, the zero
    // included.
    k.kopie = 2;
    m.kontener = k;
    const Language::Binding english{Language::en};
    sections = rwStorageSections(m);
    EXPECT_EQ(sections[0].title, u8("S3 container"));
    EXPECT_EQ(sections[0].lines[2].text, u8("Obsługa S3 jest wyłączona."));
    EXPECT_TRUE(sections[0].lines[2].alarm);
    EXPECT_EQ(sections[0].lines[3].text, u8("To delete · 0   Copies · 2"));
}

QVariantMap at(const QVariantList& list, int i)
{
    return list.value(i).toMap();
}

TEST(RwTerazStan, ShowsTheSampleServersLiveRecord)
{
    const Language::Binding bound{Language::pl};
    StandInConsole console{{}};
    console.start();
    RwTerazStan stan;
    stan.setReruvu(&console.model());
    // Attaching comes before opening here, so the screen must turn ready by a change in the model,
    // without being attached again.
    EXPECT_FALSE(stan.gotowy());
    console.open();
    ASSERT_TRUE(stan.gotowy());
    EXPECT_EQ(stan.zdanie(), u8("Wgrywanie · 3   Do odbioru · 212"));
    EXPECT_EQ(stan.pod(), u8("Dziś odebrano 1\u00a0286, o tej porze wczoraj 1\u00a0174."));
    EXPECT_EQ(stan.tytulRuchu(), u8("Ruch przez serwer, ostatnia godzina"));

    const char* values[] = {"41 /s", "7,3 MB/s", "12 MB/s", "287", "87 ms", "0,12 %"};
    const auto tiles = stan.kafle();
    ASSERT_EQ(tiles.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(at(tiles, i).value("wartosc").toString(), u8(values[i])) << i;
    EXPECT_EQ(at(tiles, 0).value("tytul").toString(), u8("Zapytania"));
    EXPECT_EQ(at(tiles, 0).value("teraz").toList().size(), 360);
    EXPECT_EQ(at(tiles, 0).value("cienie").toList().size(), 2);

    const auto table = stan.stol();
    EXPECT_EQ(table.value("ileWgrywa").toString(), u8("3"));
    EXPECT_EQ(table.value("wgrywa").toList().size(), 3);
    // The table shows two waiting entries while the deck beside it counts 212: the total does not
    // come from the length of this list.
    EXPECT_EQ(table.value("czeka").toList().size(), 2);
    const auto waiting = table.value("czekaTalia").toMap();
    EXPECT_EQ(waiting.value("podpis").toString(), u8("paczek")); // 212: the teens take the many form
    EXPECT_EQ(waiting.value("stopka").toString(), u8("najdłużej 6 dni"));
    const auto picked = table.value("odebrane").toMap();
    EXPECT_EQ(picked.value("liczba").toString(), u8("1\u00a0286"));
    EXPECT_EQ(picked.value("podpis").toString(), u8("paczek"));
    EXPECT_EQ(picked.value("stopka").toString(), u8("42 GB przez serwer"));
    EXPECT_EQ(table.value("pobrania").toMap().value("podpis").toString(), u8("pobrań"));
    EXPECT_EQ(stan.miejsce().size(), 3);

    const auto events = stan.wpisy();
    ASSERT_EQ(events.size(), 5);
    EXPECT_EQ(at(events, 0).value("czas").toString(), u8("9:58"));
    // The count is handed over as a plain number, without the separator that the texts above
    // carry.
    EXPECT_EQ(at(events, 0).value("n").toLongLong(), 1200);

    console.model().setPeriod(QStringLiteral("24h"));
    console.settle();
    EXPECT_EQ(stan.tytulRuchu(), u8("Ruch przez serwer, ostatnia doba"));
}

// Script values live until the script engine collects them, often many refreshes later: what the screen
// hands through them must not keep a refresh's rows alive, while the charts keep what they show.
TEST(RwTerazStan, HandsOutRowsThatOnlyTheChartsKeepAfterTheNextChange)
{
    StandInConsole console{{}};
    console.start();
    console.open();
    RwTerazStan stan;
    stan.setReruvu(&console.model());
    // Held for the whole test, like a script value that has not been collected yet.
    const QVariant handed = at(stan.kafle(), 0).value("teraz");
    EXPECT_EQ(at(stan.kafle(), 0).value("teraz"), handed) << "asked again before a change, the same rows";
    // The weak pointer watches without owning. The shared pointer taken from the value is a
    // temporary and is gone after this statement, so the test itself does not keep the rows alive.
    const std::weak_ptr<const RwPunkty> rows = handed.value<RwRows>().get();
    ASSERT_FALSE(rows.expired());
    {
        // Both charts live in this inner block, so their hold on the rows ends at its closing
        // brace, before the last checks.
        RwWykresModel chart;
        chart.setTeraz(handed);
        RwKreskaModel spark;
        spark.setPunkty(handed);
        // The new period makes the screen replace its own rows; from here on the old ones depend
        // on the charts.
        console.model().setPeriod(QStringLiteral("24h"));
        console.settle();
        EXPECT_NE(at(stan.kafle(), 0).value("teraz"), handed);
        EXPECT_FALSE(rows.expired()) << "the charts keep what they show";
        EXPECT_EQ(spark.punkty().toList().size(), 360);
    }
    EXPECT_TRUE(rows.expired()) << "the value the rows came in keeps nothing";
    // Once the rows are gone the old value reads as an empty list, so a late script access finds
    // nothing instead of freed memory.
    EXPECT_TRUE(handed.toList().isEmpty());
}

TEST(RwTerazStan, ShowsAnEmptyTableWhileTheRelayIsDown)
{
    const Language::Binding bound{Language::pl};
    StandInConsole console{{.relayDown = true}};
    console.start();
    console.open();
    RwTerazStan stan;
    stan.setReruvu(&console.model());
    ASSERT_TRUE(stan.gotowy());
    EXPECT_EQ(stan.zdanie(), u8("Stół jest pusty: nic nie jest w drodze."));
    const auto tiles = stan.kafle();
    for (int i : {3, 4, 5})
        EXPECT_EQ(at(tiles, i).value("wartosc").toString(), u8("-")) << i;
    EXPECT_TRUE(stan.wpisy().isEmpty());
    // With nothing waiting the deck's key is absent, not zero, whereas the downloads deck stays
    // and shows 0.
    EXPECT_FALSE(stan.stol().contains("czekaTalia"));
    EXPECT_EQ(stan.stol().value("pobrania").toMap().value("liczba").toString(), u8("0"));
    EXPECT_EQ(stan.miejsce().size(), 2);
    EXPECT_EQ(stan.miejsce().value(0).toMap().value("wiersze").toList().size(), 1); // no disk figures
    // Closing the console takes readiness away again, even though a record had been shown.
    console.model().close(QStringLiteral("Zamknięty ręcznie."));
    EXPECT_FALSE(stan.gotowy());
}

} // namespace
} // namespace plivok
