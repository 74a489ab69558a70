#include "platform/desktop/PopoverPlacement.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

const QRectF screen{0, 0, 1920, 1080};

struct Row {
    const char* name;
    QRectF anchor;
    QRectF available;
    std::optional<qreal> lead;
    qreal inset;
    qreal scale;
    PanelEdge edge;
    QPointF origin;
    int toward;
    qreal offset;
};

} // namespace

TEST(PopoverPlacement, HangsOffTheIconOnEveryEdge)
{
    const QSizeF popover{320, 400};
    const Row rows[] = {
        // A top panel 28 high: centred under the icon.
        {"top", {1000, 2, 24, 24}, {0, 28, 1920, 1052}, {}, 0, 1, PanelEdge::top, {852, 28}, -1, 160},
        // The icon at the far right of a top panel: the popover stays on screen.
        {"top right", {1890, 2, 24, 24}, {0, 28, 1920, 1052}, {}, 0, 1, PanelEdge::top, {1600, 28}, -1, 302},
        // A bottom panel: the popover stands on it.
        {"bottom", {1000, 1052, 24, 28}, {0, 0, 1920, 1052}, {}, 0, 1, PanelEdge::bottom, {852, 652}, -1, 160},
        // A left panel 48 wide: beside it, level with the icon, kept above the screen's bottom.
        {"left", {8, 1040, 32, 32}, {48, 0, 1872, 1080}, {}, 0, 1, PanelEdge::left, {48, 680}, -1, 376},
        // A right panel.
        {"right", {1880, 200, 32, 32}, {0, 0, 1872, 1080}, {}, 0, 1, PanelEdge::right, {1552, 16}, 1, 200},
        // Only a click is known, on a panel that reserves nothing: the nearest edge wins.
        {"click", {700, 5, 1, 1}, screen, {}, 0, 1, PanelEdge::top, {541, 6}, 1, 159.5},
        // A click inside a reserved top strip: below the strip, not at the pointer.
        {"click in strip", {700, 5, 1, 1}, {0, 40, 1920, 1040}, {}, 0, 1, PanelEdge::top, {541, 40}, 1, 159.5},
        // At 1.5 device pixels a unit, the corner lands on a whole device pixel.
        {"scaled", {1000.2, 2, 24, 24}, {0, 28.3, 1920, 1051.7}, {}, 0, 1.5, PanelEdge::top, {852, 28}, -1, 160.2},
    };
    for (const auto& row : rows) {
        const auto placed =
            PopoverPlacement::place({popover, row.anchor, screen, row.available, row.scale, row.lead, row.inset});
        EXPECT_EQ(placed.edge, row.edge) << row.name;
        EXPECT_NEAR(placed.origin.x(), row.origin.x(), 1e-9) << row.name;
        EXPECT_NEAR(placed.origin.y(), row.origin.y(), 1e-9) << row.name;
        EXPECT_EQ(placed.toward, row.toward) << row.name;
        EXPECT_NEAR(placed.anchorOffset, row.offset, 1e-9) << row.name;
    }
}

TEST(PopoverPlacement, ALeadKeepsTheIconAtAFixedPlaceInTheWindow)
{
    // A 414-wide panel whose icon centre sits 52 from its near end, never closer than 36 to the screen edge.
    const QSizeF panel{414, 128};
    const QRectF top{0, 28, 1920, 1052};
    const Row rows[] = {
        {"left half", {300, 2, 24, 24}, top, 52, 36, 1, PanelEdge::top, {260, 28}, 1, 52},
        {"right half", {1500, 2, 24, 24}, top, 52, 36, 1, PanelEdge::top, {1150, 28}, -1, 362},
        {"far right", {1910, 2, 10, 24}, top, 52, 36, 1, PanelEdge::top, {1522, 28}, -1, 362},
        {"far left", {0, 2, 10, 24}, top, 52, 36, 1, PanelEdge::top, {-16, 28}, 1, 52},
        {"bottom", {1500, 1052, 24, 28}, {0, 0, 1920, 1052}, 52, 36, 1, PanelEdge::bottom, {1150, 924}, -1, 362},
    };
    for (const auto& row : rows) {
        const auto placed =
            PopoverPlacement::place({panel, row.anchor, screen, row.available, row.scale, row.lead, row.inset});
        EXPECT_EQ(placed.edge, row.edge) << row.name;
        EXPECT_EQ(placed.origin, row.origin) << row.name;
        EXPECT_EQ(placed.toward, row.toward) << row.name;
        EXPECT_EQ(placed.anchorOffset, row.offset) << row.name;
    }
}

TEST(PopoverPlacement, FallsBackToTheCornerOfThePanel)
{
    const std::pair<QRectF, QRectF> cases[] = {
        {{0, 28, 1920, 1052}, {1892, 0, 28, 28}},
        {{0, 0, 1920, 1040}, {1880, 1040, 40, 40}},
        {{48, 0, 1872, 1080}, {0, 1032, 48, 48}},
        {screen, {1896, 0, 24, 24}},
    };
    for (const auto& [available, anchor] : cases)
        EXPECT_EQ(PopoverPlacement::fallbackAnchor(screen, available), anchor) << available.left() << available.top();
}
