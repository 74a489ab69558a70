#include "platform/desktop/StatusItem.h"

#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/TempHome.h"

#include "base/Log.h"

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

    std::vector<QString> gone;
    const Log::Capture capture([&](Log::Level level, QStringView category, QStringView message) {
        if (category == u"zasobnik" && level == Log::Level::warning)
            gone.push_back(message.toString());
    });
    StatusItem item;
    QPixmap picture(22, 22);
    picture.fill(Qt::black);
    item.setIcon(QIcon(picture));
    item.setVisible(true);
    // Not embedded yet, it has no place. Once embedded it has the tray's, but the panel is still finding
    // its own for a while: it may start where the window manager put it, and it grows and moves to the
    // screen's right end to hold the icon. So each look takes one request, and its anchor is checked
    // against itself: the icon's place, wholly on the screen in the right half of the top strip, which
    // the free area leaves out once the window manager has heard of the panel.
    PlacementRequest request;
    const auto inTheStrip = [&item, &request] {
        request = item.placementFor({320, 400});
        const auto place = request.anchor.toRect();
        return item.geometry() == place && place.top() >= 0 && place.bottom() < 24 && place.left() > 640
               && place.right() < 1280 && request.available.top() >= 24;
    };
    ASSERT_TRUE(test::waitFor(inTheStrip)) << "the icon is at " << request.anchor.x() << "," << request.anchor.y();

    const auto placed = PopoverPlacement::place(request);
    EXPECT_EQ(placed.edge, PanelEdge::top);
    EXPECT_GE(placed.origin.y(), request.anchor.bottom());
    EXPECT_EQ(placed.origin.x() + 320, 1280); // kept on screen at the right end

    // The tray's selection going with its panel is heard, with no bus to tell it.
    EXPECT_TRUE(gone.empty()) << "a tray found at the start goes unsaid";
    trayer.terminate();
    EXPECT_TRUE(test::waitFor([&] { return gone.size() == 1; }));
}
