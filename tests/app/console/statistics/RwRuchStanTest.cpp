#include "app/console/statistics/RwRuchStan.h"

#include "base/Language.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

QVariantMap at(const QVariantList& list, int i)
{
    return list.value(i).toMap();
}

// The change is a rounded percentage of the earlier period: 150 after 100 is 50% more, 1 after 3
// is 67% less. 1004 after 1000 is 0.4%, which rounds to 0 and reads as the same. With nothing
// before there is no base to divide by, so the comparison is left out. An unknown period,
// including "7D" with a capital, is worded as 30 days. A count of 2.5 is rounded to 3 before its
// plural form is chosen.
TEST(RwRuchStan, ComparesThePeriodWithTheOneBefore)
{
    const struct {
        const char* okres;
        double razem, poprzednio;
        Language language;
        const char* zdanie;
    } cases[] = {
        {"24h", 150, 100, Language::pl, "Przez ostatnią dobę 150 paczek, o 50% więcej niż dobę wcześniej."},
        {"1h", 1, 3, Language::pl, "Przez ostatnią godzinę 1 paczka, o 67% mniej niż godzinę wcześniej."},
        {"7d", 1004, 1000, Language::pl, "Przez 7 dni 1\u00a0004 paczki, tyle samo co wcześniej."},
        {"12m", 0, 40, Language::pl, "Przez 12 miesięcy 0 paczek, o 100% mniej niż rok wcześniej."},
        {"30d", 22, 0, Language::pl, "Przez 30 dni 22 paczki."},
        {"", 2, 1, Language::pl, "Przez 30 dni 2 paczki, o 100% więcej niż w poprzednich 30 dniach."},
        {"7D", 2, 1, Language::pl, "Przez 30 dni 2 paczki, o 100% więcej niż w poprzednich 30 dniach."},
        {"24h", 2.5, 0, Language::pl, "Przez ostatnią dobę 3 paczki."},
        {"24h", 150, 100, Language::en, "Over the last day 150 parcels, 50% more than the day before."},
    };
    for (const auto& row : cases) {
        // Bound inside the loop because the last row is English; the binding ends with its row and
        // does not leak into another.
        const Language::Binding bound{row.language};
        RwRuch ruch;
        ruch.okres = QString::fromLatin1(row.okres);
        ruch.razem = row.razem;
        ruch.poprzednio = row.poprzednio;
        EXPECT_EQ(rwTrafficHeadline(ruch), u8(row.zdanie)) << row.zdanie;
    }
}

// The form depends on two optional figures, the median and the bytes put in the container. The
// same record is changed step by step, so the order of these steps is part of the test.
TEST(RwRuchStan, SummarisesInFourForms)
{
    const Language::Binding bound{Language::pl};
    RwRuch ruch;
    ruch.przezSerwer = 3.2e9;
    EXPECT_EQ(rwTrafficSummary(ruch), u8("Przez serwer przeszło 3,2 GB."));
    // 90 seconds are a minute and a half, shown rounded up as 2 min.
    ruch.medianaOdbioru = 90;
    EXPECT_EQ(rwTrafficSummary(ruch), u8("Przez serwer przeszło 3,2 GB, połowa paczek jest odebrana w 2 min."));
    // A container figure switches from a sentence to a row of labelled figures.
    ruch.doKontenera = 15e9;
    EXPECT_EQ(rwTrafficSummary(ruch),
              u8("Wgrano do S3 · 15 GB   Przez serwer · 3,2 GB   Mediana czasu odbioru · 2 min"));
    // With the median gone its label goes too, and no empty entry is left at the end.
    ruch.medianaOdbioru.reset();
    EXPECT_EQ(rwTrafficSummary(ruch), u8("Wgrano do S3 · 15 GB   Przez serwer · 3,2 GB"));
}

TEST(RwRuchStan, ShowsTheSampleServersMonth)
{
    const Language::Binding bound{Language::pl};
    StandInConsole console{{}};
    console.start();
    console.open();
    RwRuchStan stan;
    stan.setReruvu(&console.model());
    // Opening the console is not enough here: the traffic record comes after its screen is
    // selected.
    EXPECT_FALSE(stan.gotowy());
    console.model().select(ReruvuEkran::ruch);
    console.settle();
    ASSERT_TRUE(stan.gotowy());
    EXPECT_EQ(stan.zdanie(), u8("Przez 30 dni 58\u00a0729 paczek, o 4% więcej niż w poprzednich 30 dniach."));
    EXPECT_EQ(stan.pod(), u8("Wgrano do S3 · 875 GB   Przez serwer · 1,3 TB   Mediana czasu odbioru · 7 min"));

    const auto routes = stan.drogi();
    const char* order[] = {"own", "contact", "find", "kod", "invite", "link", "www"};
    ASSERT_EQ(routes.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(at(routes, i).value("klucz").toString(), QString::fromLatin1(order[i]));
    EXPECT_EQ(at(routes, 0).value("nazwa").toString(), u8("Między własnymi urządzeniami"));
    EXPECT_EQ(at(routes, 0).value("paczki").toString(), u8("18\u00a0109"));
    // 18 109 of 58 729 parcels is 30.8%, shown as 31%.
    EXPECT_EQ(at(routes, 0).value("udzial").toString(), u8("31%"));
    EXPECT_EQ(at(routes, 0).value("wczesniej").toString(), u8("18\u00a0263"));

    const auto buckets = stan.odbior();
    ASSERT_EQ(buckets.size(), 10);
    EXPECT_EQ(at(buckets, 0).value("udzial").toString(), u8("14%"));
    // Bars are scaled so that the fullest bucket, number 3 with 9397, is 120 high; 8222 then gives
    // about 105. The division leaves a fraction, hence the tolerance.
    EXPECT_NEAR(at(buckets, 0).value("wysokosc").toDouble(), 8222.0 * 120 / 9397, 1e-9);
    EXPECT_EQ(at(buckets, 3).value("wysokosc").toDouble(), 120);
    EXPECT_TRUE(at(buckets, 4).value("mocny").toBool());
    EXPECT_FALSE(at(buckets, 5).value("mocny").toBool());
    EXPECT_EQ(at(buckets, 9).value("etykieta").toString(), u8("dłużej"));

    const auto outcomes = stan.wyniki();
    ASSERT_EQ(outcomes.size(), 4);
    EXPECT_EQ(at(outcomes, 0).value("udzial").toString(), u8("91,0%"));
    // This base is 58 728, one less than the total in the headline, so the two figures cannot
    // stand in for each other.
    EXPECT_EQ(at(outcomes, 0).value("zIle").toDouble(), 58728);

    const auto browsers = stan.przegladarki();
    ASSERT_EQ(browsers.size(), 5);
    EXPECT_EQ(at(browsers, 0).value("nazwa").toString(), u8("Safari"));
    EXPECT_EQ(at(browsers, 0).value("udzial").toString(), u8("44%"));
    EXPECT_EQ(at(browsers, 4).value("nazwa").toString(), u8("Aplikacja Plivok"));

    EXPECT_EQ(at(stan.urzadzenia(), 3).value("wartosc").toString(), u8("6\u00a0012"));
    EXPECT_EQ(stan.konta(), u8("dziś 37 z 500 na dobę"));
    EXPECT_FALSE(stan.kontaAlarm());
    EXPECT_TRUE(stan.dni());

    // Moving from the sample's month to an hour must change the sentence, the summary and the
    // switch between days and shorter steps on the same attached object.
    console.model().setPeriod(QStringLiteral("1h"));
    console.settle();
    EXPECT_EQ(stan.zdanie(), u8("Przez ostatnią godzinę 92 paczki, o 1% więcej niż godzinę wcześniej."));
    EXPECT_EQ(stan.pod(), u8("Wgrano do S3 · 1,4 GB   Przez serwer · 2,0 GB   Mediana czasu odbioru · 38 s"));
    EXPECT_FALSE(stan.dni());
    for (const auto& [okres, zdanie] :
         {std::pair{"24h", "Przez ostatnią dobę 2\u00a0056 paczek, o 7% więcej niż dobę wcześniej."},
          std::pair{"7d", "Przez 7 dni 13\u00a0572 paczki, o 1% więcej niż w poprzednich 7 dniach."},
          std::pair{"12m", "Przez 12 miesięcy 865\u00a0844 paczki, o 9% więcej niż rok wcześniej."}}) {
        console.model().setPeriod(QString::fromLatin1(okres));
        console.settle();
        EXPECT_EQ(stan.zdanie(), u8(zdanie)) << okres;
    }
}

// razem stays 0 in the first part, so a share taken without a guard would divide by zero. Each one
// must read as 0% instead.
TEST(RwRuchStan, GuardsEveryShareOfAnEmptyPeriod)
{
    const Language::Binding bound{Language::pl};
    RwRuch ruch;
    ruch.drogi[QStringLiteral("www")] = {{}, 5, 0};
    ruch.drogi[QStringLiteral("own")] = {{}, 1, 0};
    // A route key without a label is dropped: three routes go in and two rows come out.
    ruch.drogi[QStringLiteral("nieznana")] = {{}, 1, 0};
    // Twelve buckets are more than the ten of the sample, which tests the labels past the last
    // named limit.
    ruch.odbior = std::vector<double>(12, 0);
    ruch.przegladarki[QStringLiteral("firefox")] = 0;

    const auto routes = rwTrafficRoutes(ruch);
    ASSERT_EQ(routes.size(), 2);
    // "own" comes before "www" although its count is smaller and it was added later, so rows
    // follow the fixed order of labels, not the figures.
    EXPECT_EQ(at(routes, 0).value("nazwa").toString(), u8("Między własnymi urządzeniami"));
    EXPECT_EQ(at(routes, 1).value("nazwa").toString(), u8("Przez Zerez"));
    EXPECT_EQ(at(routes, 1).value("udzial").toString(), u8("0%"));
    ruch.razem = 1000;
    // 126 of 1000 is 12.6%, rounded to 13%.
    ruch.drogi[QStringLiteral("own")].suma = 126;
    EXPECT_EQ(at(rwTrafficRoutes(ruch), 0).value("udzial").toString(), u8("13%"));

    const auto buckets = rwTrafficPickup(ruch);
    ASSERT_EQ(buckets.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(at(buckets, i).value("udzial").toString(), u8("0%"));
        // An empty bucket keeps a height of 2, so that its bar can still be seen, and a highest
        // count of 0 must not be divided by.
        EXPECT_EQ(at(buckets, i).value("wysokosc").toDouble(), 2);
    }
    for (int i : {9, 10, 11})
        EXPECT_EQ(at(buckets, i).value("etykieta").toString(), u8("dłużej"));
    EXPECT_EQ(at(buckets, 8).value("etykieta").toString(), u8("do 7 dni"));

    const auto outcomes = rwTrafficOutcomes(ruch);
    ASSERT_EQ(outcomes.size(), 4);
    EXPECT_EQ(at(outcomes, 2).value("nazwa").toString(), u8("Wygasły nieodebrane"));
    EXPECT_EQ(at(outcomes, 2).value("udzial").toString(), u8("0,0%"));
    // The base is raised to 1 when nothing was counted, so a division by it stays defined.
    EXPECT_EQ(at(outcomes, 2).value("zIle").toDouble(), 1);

    const auto browsers = rwTrafficBrowsers(ruch);
    ASSERT_EQ(browsers.size(), 1);
    EXPECT_EQ(at(browsers, 0).value("nazwa").toString(), u8("Firefox"));
    EXPECT_EQ(at(browsers, 0).value("udzial").toString(), u8("0%"));
    EXPECT_TRUE(rwTrafficBrowsers(RwRuch{}).isEmpty());
}

// Polish is asked for again after English: a table cached for one language alone would already
// fail on the second pass.
TEST(RwRuchStan, KeepsItsFixedLabelsInEachLanguage)
{
    // Built once, but once for each language: the first language asked for never sticks to the other.
    for (const auto language : {Language::pl, Language::en, Language::pl}) {
        const Language::Binding bound{language};
        const bool pl = language == Language::pl;
        EXPECT_EQ(rwRouteLabels().front().second, pl ? u8("Między własnymi urządzeniami") : u8("Between own devices"));
        EXPECT_EQ(rwPickupBucketLabel(12), pl ? u8("dłużej") : u8("longer"));
    }
}

TEST(RwRuchStan, RaisesTheWholeFirstCharacterOfABrowsersName)
{
    const Language::Binding bound{Language::pl};
    RwRuch ruch;
    // A small letter outside the basic plane, two UTF-16 units, whose capital is too.
    ruch.przegladarki[u8("\U00010428rowser")] = 3;
    // Browser names not known beforehand are kept with a capital first letter, unlike unknown
    // routes, which are dropped. Here 3 of 4 gives the first row its 75%.
    ruch.przegladarki[u8("łoś")] = 1;
    const auto browsers = rwTrafficBrowsers(ruch);
    ASSERT_EQ(browsers.size(), 2);
    EXPECT_EQ(at(browsers, 0).value("nazwa").toString(), u8("\U00010400rowser"));
    EXPECT_EQ(at(browsers, 1).value("nazwa").toString(), u8("Łoś"));
    EXPECT_EQ(at(browsers, 0).value("udzial").toString(), u8("75%"));
}

} // namespace
} // namespace plivok
