#include "platform/desktop/DragWatch.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace plivok {
namespace {

/// A display name that no server answers, for as long as it lives.
struct NoDisplay {
    std::optional<std::string> before;
    NoDisplay()
    {
        if (const char* was = std::getenv("DISPLAY"))
            before = was;
        ::setenv("DISPLAY", ":9876", 1);
    }
    ~NoDisplay()
    {
        if (before)
            ::setenv("DISPLAY", before->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
};

// On a desktop that tells of no drags (a Wayland session without its X server) the icon never offers
// itself, not even for a drag that starts in this program and enters it.
TEST(DragWatch, WithoutADisplayNothingIsEverReported)
{
    const NoDisplay none;
    ManualClock clock;
    DragWatch watch{clock, [](const QMimeData&) { return true; }, {}};
    int reported = 0;
    watch.onChange = [&](bool) { ++reported; };
    EXPECT_FALSE(watch.start());
    watch.begin();
    EXPECT_FALSE(watch.active());
    clock.advance(DragWatch::buttonCheck * 3);
    watch.end();
    EXPECT_EQ(reported, 0);
}

} // namespace
} // namespace plivok
