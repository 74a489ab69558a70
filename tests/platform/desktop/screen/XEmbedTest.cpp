#include "platform/desktop/StatusItem.h"

#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/TempHome.h"

#include <QPixmap>

#include <gtest/gtest.h>

using namespace plivok;

TEST(XEmbed, TheTrayTellsWhereTheIconIs)
{
    // A panel along the top edge whose tray embeds icons, as older desktops have.
    SystemClock clock;
    ProcessRunner runner{clock};
    ProcessSpec spec;
    spec.program = "/usr/bin/trayer";
    spec.arguments = {"--edge",      "top",     "--align",       "right", "--height",          "24",
                      "--widthtype", "request", "--SetDockType", "true",  "--SetPartialStrut", "true"};
    spec.environment = ProcessRunner::currentEnvironment();
    const auto log = test::freshFolder("trayer") / "log";
    auto trayer = runner.start(spec, log, log);
    ASSERT_TRUE(test::waitFor([] { return StatusItem::trayAvailable(); }));

    StatusItem item;
    QPixmap picture(22, 22);
    picture.fill(Qt::black);
    item.setIcon(QIcon(picture));
    item.setVisible(true);
    // Not embedded yet, it has no place; once embedded, the tray's.
    ASSERT_TRUE(test::waitFor([&] { return item.geometry().has_value(); }));
    const auto place = *item.geometry();
    EXPECT_LT(place.top(), 24);
    EXPECT_GT(place.left(), 640); // the right half of the 1280-wide screen
    EXPECT_EQ(item.anchor(), place);

    const auto placed = PopoverPlacement::place(item.placementFor({320, 400}));
    EXPECT_EQ(placed.edge, PanelEdge::top);
    EXPECT_GE(placed.origin.y(), place.bottom());
    EXPECT_EQ(placed.origin.x() + 320, 1280); // kept on screen at the right end
    trayer.terminate();
}
