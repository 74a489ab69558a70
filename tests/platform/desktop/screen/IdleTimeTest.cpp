/*
 * Checks the idle time read from a real display and how the desktop's own reading falls back on
 * it. Pointer moves made with xdotool restart the count, and the readings are coroutines that
 * test::run drives to their end. Where no time can be known, the answer has to be an empty
 * optional, not zero.
 */
#include "platform/DesktopIdleTime.h"
#include "platform/desktop/ScreenSaverIdleTime.h"

#include "tests/platform/desktop/screen/ScreenSupport.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

// Input as the X server sees it from a keyboard or a pointer.
void touch()
{
    test::tool("xdotool", {"mousemove_relative", "--", "1", "1"});
}

// Gives back whatever it was built with, so a source that knows nothing can be put in the
// display's place.
class Knows final : public IdleTime {
public:
    explicit Knows(std::optional<double> value) : value_(value) {}
    Task<std::optional<double>> seconds() override { co_return value_; }

private:
    std::optional<double> value_;
};

} // namespace

TEST(ScreenIdle, CountsFromTheLastInputOnTheDisplay)
{
    ScreenSaverIdleTime display;
    touch();
    const auto fresh = test::run(display.seconds());
    ASSERT_TRUE(fresh);
    EXPECT_LT(*fresh, 5.0);

    std::optional<double> later;
    // An empty reading counts as not yet. The last reading stays in "later", at 1.2 seconds or
    // more, for the comparison after the next touch.
    ASSERT_TRUE(test::waitFor([&] { return (later = test::run(display.seconds())) && *later >= 1.2; }, 10s));
    touch();
    const auto again = test::run(display.seconds());
    ASSERT_TRUE(again);
    EXPECT_LT(*again, *later) << "the input started the count again";
}

TEST(ScreenIdle, NobodyKnowsWithoutADisplay)
{
    ScreenSaverIdleTime nowhere{":4711"};
    EXPECT_EQ(test::run(nowhere.seconds()), std::nullopt);
    EXPECT_EQ(test::run(nowhere.seconds()), std::nullopt) << "and not on a second try";
}

TEST(ScreenIdle, TheDesktopAsksTheDisplayWhenNoBusAnswers)
{
    // The test's private bus has no idle monitor and no screen saver on it.
    ScreenSaverIdleTime display;
    touch();
    DesktopIdleTime desktop{&display};
    const auto seen = test::run(desktop.seconds());
    ASSERT_TRUE(seen);
    EXPECT_LT(*seen, 5.0);

    Knows nothing{std::nullopt};
    DesktopIdleTime unknown{&nothing};
    EXPECT_EQ(test::run(unknown.seconds()), std::nullopt) << "unknown is not zero";
    // With no display handed over and no bus service to ask, there is no source left.
    DesktopIdleTime alone;
    EXPECT_EQ(test::run(alone.seconds()), std::nullopt);
}
