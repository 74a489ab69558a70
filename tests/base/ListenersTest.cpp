/*
 * Checks a list of callbacks whose membership is held by Subscription objects: order of calls,
 * leaving and joining in the middle of a call, and either side being destroyed first.
 */
#include "base/Listeners.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using namespace plivok;

TEST(Listeners, EachSubscriberIsToldInTheOrderItJoinedUntilItLeaves)
{
    Listeners<int> hook;
    EXPECT_FALSE(hook);
    std::string heard;
    auto first = hook.listen([&](int n) { heard += "a" + std::to_string(n); });
    std::optional<Listeners<int>::Subscription> second = hook.listen([&](int n) { heard += "b" + std::to_string(n); });
    EXPECT_TRUE(hook);
    hook(1);
    second.reset();
    hook(2);
    first.reset();
    hook(3);
    // The first call reaches both, the second only a, and the third nobody, as both have left by
    // then.
    EXPECT_EQ(heard, "a1b1a2");
    EXPECT_FALSE(hook);
}

TEST(Listeners, OneThatLeavesDuringACallIsNotToldAfterItLeft)
{
    Listeners<> hook;
    std::string heard;
    Listeners<>::Subscription later;
    std::optional<Listeners<>::Subscription> joined;
    auto first = hook.listen([&] {
        heard += "a";
        later.reset();
        // The guard lets c join once; without it the second call would replace the subscription
        // while the hook is running.
        if (!joined)
            joined = hook.listen([&] { heard += "c"; });
    });
    later = hook.listen([&] { heard += "b"; });
    hook();
    hook();
    EXPECT_EQ(heard, "aac"); // b left during the first call; c joined during it and heard the second
}

TEST(Listeners, EitherSideMayGoFirst)
{
    Listeners<>::Subscription outlives;
    {
        Listeners<> hook;
        outlives = hook.listen([] {});
    }
    outlives.reset(); // the hook is gone: nothing to leave

    auto hook = std::make_unique<Listeners<>>();
    int told = 0;
    {
        // The subscription is destroyed at the end of this block, which must unsubscribe it before
        // the call below.
        auto brief = hook->listen([&] { ++told; });
    }
    (*hook)();
    EXPECT_EQ(told, 0);
}
