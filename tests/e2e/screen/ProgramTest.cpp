#include "tests/e2e/screen/Program.h"

using namespace plivok::e2e;
namespace test = plivok::test;

TEST(Program, NothingListensForANewOwnerAndASecondStartPassesItsLinkOn)
{
    Tray tray;
    Owner owner;
    auto first = owner.start({"--powitanie"});
    ASSERT_TRUE(test::waitFor([] { return Tray::icons() == 1; }, 30s));
    EXPECT_EQ(listening(), 0); // a new owner has not allowed it yet

    auto second = owner.start({"vesmarick://card?d=x"});
    ASSERT_TRUE(second->waitForFinished(15'000));
    EXPECT_EQ(second->exitCode(), 0);
    // The first copy got the link: without the card exchange it says so and leaves it.
    EXPECT_TRUE(test::waitFor([&] {
        first->waitForReadyRead(50);
        return first->readAllStandardError().contains("link wizytówki");
    }));
    EXPECT_EQ(owner.copies(), 1);
    EXPECT_EQ(Tray::icons(), 1);
    stop(*first);
}
