#include "app/statusbar/IconPliv.h"
#include "app/statusbar/Pocket.h"
#include "app/ui/UiEnvironment.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace plivok {
namespace {

/// The icon's drop controller with nothing on screen to show but its field.
struct Icon {
    ManualClock clock;
    QQmlEngine engine;
    bool takes = true;
    int taken = 0;
    int landed = 0;
    std::vector<bool> hovers;
    QPoint anchor;
    bool tray = true;
    IconPliv pliv{{.clock = clock,
                   .engine = engine,
                   .iconFrame = [] { return std::optional<QRect>(); },
                   .pocketOrigin = [this](QSize) { return anchor; },
                   .trayShown = [this] { return tray; },
                   .readable = [](const QMimeData& data) { return data.hasText(); },
                   .cursor = [] { return QPointF(); }}};

    Icon()
    {
        UiEnvironment::install(engine, {.clock = &clock});
        pliv.pliv = [this](const QMimeData&) {
            ++taken;
            return takes;
        };
        pliv.landed = [this] { ++landed; };
        pliv.hover = [this](bool over) { hovers.push_back(over); };
    }

    static void turn() { QCoreApplication::processEvents(); }
};

std::unique_ptr<QMimeData> text()
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QStringLiteral("coś"));
    return data;
}

TEST(IconPliv, ATakenLetGoShowsTheScreenOnceWhicheverComesFirst)
{
    const auto owned = text();
    const QMimeData& data = *owned;
    {
        // The drag ends at once: the screen shows on the next turn, and the delay later adds nothing.
        Icon icon;
        EXPECT_TRUE(icon.pliv.entered(data));
        EXPECT_TRUE(icon.pliv.pocket()->lit());
        EXPECT_TRUE(icon.pliv.dropped(data));
        EXPECT_FALSE(icon.pliv.pocket()->lit());
        EXPECT_EQ(icon.landed, 0);
        Icon::turn();
        EXPECT_EQ(icon.landed, 1);
        icon.clock.advance(IconPliv::landAfter);
        EXPECT_EQ(icon.landed, 1);
        EXPECT_EQ(icon.hovers, (std::vector<bool>{true, false, false}));
    }
    {
        // Only the let-go is heard: the delay shows it.
        Icon icon;
        EXPECT_TRUE(icon.pliv.accept(data));
        icon.clock.advance(IconPliv::landAfter - std::chrono::milliseconds{1});
        EXPECT_EQ(icon.landed, 0);
        icon.clock.advance(std::chrono::milliseconds{1});
        EXPECT_EQ(icon.landed, 1);
        Icon::turn();
        EXPECT_EQ(icon.landed, 1);
    }
}

TEST(IconPliv, ALetGoTheIntakeRefusesOrCannotReadShowsNothing)
{
    Icon icon;
    icon.takes = false;
    const auto owned = text();
    const QMimeData& data = *owned;
    EXPECT_FALSE(icon.pliv.dropped(data));
    const QMimeData unreadable;
    EXPECT_FALSE(icon.pliv.entered(unreadable));
    EXPECT_FALSE(icon.pliv.dropped(unreadable));
    EXPECT_EQ(icon.taken, 1) << "what cannot be read never reaches the intake";
    Icon::turn();
    icon.clock.advance(IconPliv::landAfter * 2);
    EXPECT_EQ(icon.landed, 0);
}

TEST(IconPliv, WithoutATrayNothingOpens)
{
    Icon icon;
    icon.tray = false;
    icon.pliv.openPad();
    EXPECT_EQ(icon.pliv.pocket(), nullptr);
    EXPECT_EQ(icon.pliv.pad(), nullptr);
    EXPECT_FALSE(icon.pliv.tracking());
}

// A tray that draws the icon itself never says where it is: the field opens at once where the menu
// hangs, with nothing over the icon and no pointer followed, and goes with the drag.
TEST(IconPliv, WithoutAPlaceForTheIconTheFieldOpensWhereTheMenuHangs)
{
    Icon icon;
    icon.anchor = QPoint(900, 30);
    icon.pliv.openPad();
    ASSERT_NE(icon.pliv.pocket(), nullptr);
    EXPECT_TRUE(icon.pliv.pocket()->shown());
    EXPECT_EQ(icon.pliv.pocket()->window().position(), QPoint(900, 30));
    EXPECT_FALSE(icon.pliv.tracking());
    EXPECT_EQ(icon.pliv.pad(), nullptr);

    const auto owned = text();
    EXPECT_TRUE(icon.pliv.entered(*owned));
    EXPECT_TRUE(icon.pliv.pocket()->lit());
    icon.pliv.closePad();
    Icon::turn();
    EXPECT_FALSE(icon.pliv.pocket()->shown());
}

} // namespace
} // namespace plivok
