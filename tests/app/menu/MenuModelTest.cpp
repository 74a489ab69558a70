#include "app/menu/MenuModel.h"
#include "tests/app/menu/Fakes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace plivok {
namespace {

// The hub as a burst of arrivals changes it: one file after another, the newest 60 kept.
struct Burst {
    test::FakeStation station;
    test::FakeDesktop desktop;
    ManualClock clock;
    MenuModel model{station, desktop, clock};
    int refreshes = 0;
    int arrived = 0;

    Burst()
    {
        QObject::connect(&model, &MenuModel::changed, &model, [this] { ++refreshes; });
    }
    void arrive(int files)
    {
        for (int i = 0; i < files; ++i) {
            ++arrived;
            station.items.insert(station.items.begin(),
                                 test::fileArrival(arrived, QStringLiteral("plik%1").arg(arrived)));
            if (station.items.size() > 60)
                station.items.resize(60);
            station.tell();
        }
    }
    [[nodiscard]] bool showsNewest() { return model.sent()->find(station.items.front().id.toString()) != nullptr; }
};

TEST(MenuModel, AHiddenMenuIgnoresABurstUntilItIsShown)
{
    Burst b;
    b.model.setShown(false);
    b.arrive(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.refreshes, 0);

    b.model.setShown(true);
    EXPECT_EQ(b.refreshes, 1); // at once, so that it opens with what is there
    EXPECT_EQ(b.model.sent()->count(), 60);
    EXPECT_TRUE(b.showsNewest());
    QCoreApplication::processEvents();
    EXPECT_EQ(b.refreshes, 1);
}

TEST(MenuModel, AShownMenuRefreshesOnceForTheChangesOfOneTurn)
{
    Burst b;
    b.arrive(500);
    EXPECT_EQ(b.refreshes, 0); // after the turn, not inside the Station's change
    QCoreApplication::processEvents();
    EXPECT_EQ(b.refreshes, 1);
    EXPECT_TRUE(b.showsNewest());

    b.arrive(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(b.refreshes, 2);
    EXPECT_TRUE(b.showsNewest());
}

} // namespace
} // namespace plivok
