/*
 * Checks the layout arithmetic of Paging and the bookkeeping of MenuWindow as plain functions and
 * objects, with no QML loaded. Most tests walk a table of inputs and expected results, which are
 * compared exactly. Heights that are zero or not yet known get special attention, since they stand
 * for pages that have not been laid out.
 */
#include "app/ui/Paging.h"
#include "app/ui/MenuWindow.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace plivok {
namespace {

TEST(Paging, TakesTheHeightOfThePageInView)
{
    struct Row {
        bool deeper;
        double first, second, height;
    };
    const Row rows[] = {
        {false, 300, 500, 300},
        {true, 300, 500, 500},
        {true, 300, 0, 300}, // the deeper page is not measured yet
        {false, 0, 0, 0},    // nothing measured: the window is left alone
    };
    for (const auto& row : rows)
        EXPECT_EQ(Paging::targetHeight(row.deeper, row.first, row.second), row.height) << row.deeper << row.second;
}

TEST(Paging, RoundsHeightsToDevicePixelsHalvesAwayFromZero)
{
    // Rounding happens in device pixels: 100.25 at scale 2 is 200.5, goes up to 201 and comes back
    // as 100.5, while 100.2 is 200.4 and comes back as 100. A scale of 0 gives the same result as
    // 1 would, 99.9 becoming 100.
    const std::tuple<double, double, double> rows[] = {{100.25, 2, 100.5}, {100.2, 2, 100}, {100.75, 2, 101},
                                                       {10.5, 1, 11},      {10.49, 1, 10},  {99.9, 0, 100}};
    for (const auto& [height, scale, rounded] : rows)
        EXPECT_EQ(Paging::toDevicePixels(height, scale), rounded) << height << "@" << scale;
}

TEST(MenuWindow, LeavesAWindowOfTheRightSizeAlone)
{
    // The height is rounded before it is compared: at scale 2, 400.2 becomes 400, which the window
    // already has, and 400.3 becomes 400.5. The last line shows that a wrong width alone, 300
    // against 320, also asks for a new size.
    EXPECT_EQ(MenuWindow::contentSizeFor(400.2, 2, QSizeF(320, 400)), std::nullopt);
    EXPECT_EQ(MenuWindow::contentSizeFor(400.3, 2, QSizeF(320, 400)), QSizeF(320, 400.5));
    EXPECT_EQ(MenuWindow::contentSizeFor(400, 2, QSizeF(300, 400)), QSizeF(320, 400));
}

TEST(MenuWindow, TellsOnlyRealChangesOfSettled)
{
    MenuWindow window;
    QSignalSpy changes{&window, &MenuWindow::settledChanged};
    // A new window is already unsettled, so this call and the second `true` are silent; two
    // signals remain.
    window.setSettled(false);
    window.setSettled(true);
    window.setSettled(true);
    window.setSettled(false);
    EXPECT_EQ(changes.count(), 2);
    window.resize(120); // nothing installed yet: nothing happens
    double told = 0;
    window.setResize([&](double height) { told = height; });
    window.resize(120);
    EXPECT_EQ(told, 120);
}

TEST(Paging, SlidesPagesOrSwapsThemInPlace)
{
    using Offsets = Paging::PagerOffsets;
    // The first number moves the row of pages, the second shifts the second page within it.
    // Sliding moves the row by one width of 320.
    EXPECT_EQ(Paging::pagerOffsets(false, 320, false), (Offsets{0, 0}));
    EXPECT_EQ(Paging::pagerOffsets(true, 320, false), (Offsets{-320, 0}));
    // With reduced motion nothing moves sideways: the second page always lies over the first.
    EXPECT_EQ(Paging::pagerOffsets(false, 320, true), (Offsets{0, -320}));
    EXPECT_EQ(Paging::pagerOffsets(true, 320, true), (Offsets{0, -320}));

    using Tabs = Paging::TabOffsets;
    // The tabs stay one width apart, so the one out of view lies just beyond an edge.
    EXPECT_EQ(Paging::tabOffsets(false, 320), (Tabs{0, 320}));
    EXPECT_EQ(Paging::tabOffsets(true, 320), (Tabs{-320, 0}));
}

TEST(Paging, ANewestLayerIsAsTallAsItsCurrentChild)
{
    // Two children carry key 1, and the first of them counts, giving 80 and not 999. The child
    // without a key is not matched by an absent current key either: that gives 0, not 50.
    const Paging::Layer children[] = {{0, 120}, {1, 80}, {1, 999}, {std::nullopt, 50}};
    EXPECT_EQ(Paging::layerHeight(1, children), 80);
    EXPECT_EQ(Paging::layerHeight(0, children), 120);
    EXPECT_EQ(Paging::layerHeight(7, children), 0);
    EXPECT_EQ(Paging::layerHeight(std::nullopt, children), 0);
}

TEST(Paging, CapsAScrollAreaAtItsMaximum)
{
    // Each row holds cap, content, height and whether it scrolls. Content of exactly 220 fits
    // without scrolling, and empty content still gets a height of 1.
    const std::tuple<double, double, double, bool> rows[] = {
        {220, 150, 150, false}, {220, 500, 220, true}, {220, 0, 1, false}, {220, 220, 220, false}};
    for (const auto& [cap, content, height, scrolls] : rows) {
        EXPECT_EQ(Paging::cappedHeight(cap, content), height) << content;
        EXPECT_EQ(Paging::cappedScrolls(cap, content), scrolls) << content;
    }
}

} // namespace
} // namespace plivok
