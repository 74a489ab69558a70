/*
 * Checks what RwPasekStan shows and passes on when it sits over a console model from
 * StandInConsole. Each test starts the console, opens it and then hands its model to the bar with
 * setReruvu. Screen and period changes are settled before they are read back, while a refresh is
 * caught under way through trwa() and then pumped to its end.
 */
#include "app/console/window/sidebar/RwPasekStan.h"

#include "base/Language.h"
#include "tools/serwer/StandInConsole.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

TEST(RwPasekStan, CountsTheCommandsWaitingForASecondKeyOnce)
{
    // Polish needs three forms: 1 takes "polecenie czeka", 3 "polecenia czekają" and 5 "poleceń
    // czeka", while English only tells one from many. In the row with 0 just the number is
    // compared.
    const struct {
        int czeka;
        Language language;
        const char* text;
    } cases[] = {
        {0, Language::pl, ""},
        {1, Language::pl, "1 polecenie czeka na drugi klucz"},
        {3, Language::pl, "3 polecenia czekają na drugi klucz"},
        {5, Language::pl, "5 poleceń czeka na drugi klucz"},
        {1, Language::en, "1 command waits for a second key"},
        {3, Language::en, "3 commands wait for a second key"},
    };
    for (const auto& row : cases) {
        StandInConsole console{{.czeka = row.czeka}};
        console.start();
        console.open();
        RwPasekStan bar;
        bar.setReruvu(&console.model());
        // The text is read while this binding is in scope, so the row's language applies to it.
        const Language::Binding bound{row.language};
        EXPECT_EQ(bar.czeka(), row.czeka);
        if (row.czeka > 0)
            EXPECT_EQ(bar.czekaTekst(), QString::fromUtf8(row.text));
    }
}

TEST(RwPasekStan, OffersThePeriodOnlyOnTheStatisticsScreens)
{
    StandInConsole console{{}};
    console.start();
    console.open();
    RwPasekStan bar;
    bar.setReruvu(&console.model());
    int changes = 0;
    QObject::connect(&bar, &RwPasekStan::changed, [&] { ++changes; });
    const std::pair<ReruvuEkran, bool> cases[] = {
        {ReruvuEkran::teraz, true},      {ReruvuEkran::ruch, true},      {ReruvuEkran::maszyna, true},
        {ReruvuEkran::konta, false},     {ReruvuEkran::nazwy, false},    {ReruvuEkran::zgloszenia, false},
        {ReruvuEkran::naduzycia, false}, {ReruvuEkran::dziennik, false}, {ReruvuEkran::zespol, false},
    };
    for (const auto& [ekran, drum] : cases) {
        console.model().select(ekran);
        console.settle();
        EXPECT_EQ(bar.beben(), drum) << ReruvuEkrany::rawName(ekran).toStdString();
        EXPECT_EQ(bar.tytul(), ReruvuEkrany::title(ekran));
    }
    EXPECT_GT(changes, 0);
    // The loop ended on zespol, which has no period, so a statistics screen has to be selected
    // again first.
    console.model().select(ReruvuEkran::ruch);
    console.settle();
    EXPECT_EQ(bar.okres(), "30d");
    bar.wybierzOkres(QStringLiteral("7d"));
    console.settle();
    EXPECT_EQ(bar.okres(), "7d");
    // The bar's choice must land in the model, which keeps a period for the screen named.
    EXPECT_EQ(console.model().period(ReruvuEkran::ruch), "7d");
}

TEST(RwPasekStan, ClosesByHandAndRefreshesOnlyThroughTheModel)
{
    StandInConsole console{{}};
    console.start();
    console.open();
    RwPasekStan bar;
    bar.setReruvu(&console.model());
    EXPECT_EQ(bar.komunikat(), "");
    bar.odswiez();
    EXPECT_TRUE(console.model().trwa());
    // The first refresh has to finish here, or trwa() at the end could still be reporting it.
    EXPECT_TRUE(StandInConsole::pumpUntil([&] { return !console.model().trwa(); }));
    bar.zamknij();
    EXPECT_EQ(console.model().stan(), ReruvuStan::zamkniety(QStringLiteral("Zamknięty ręcznie.")));
    // Closed, a refresh asks nothing.
    bar.odswiez();
    EXPECT_FALSE(console.model().trwa());
}

TEST(RwPasekStan, ARefreshUnderWayEndsAfterThePanelHasGone)
{
    StandInConsole console{{}};
    console.start();
    console.open();
    {
        // The inner block destroys the bar while the model is still refreshing.
        RwPasekStan bar;
        bar.setReruvu(&console.model());
        bar.odswiez();
        EXPECT_TRUE(console.model().trwa());
    }
    // Closing the console takes the panel away while the answer is still coming.
    console.model().close(QStringLiteral("Zamknięty ręcznie."));
    EXPECT_TRUE(StandInConsole::pumpUntil([&] { return !console.model().trwa(); }));
}

} // namespace
} // namespace plivok
