/*
 * Checks the small pure functions that give tiles their texts, symbols and measures, and those
 * that place cards in a deck. Each test compares a table or a few calls with fixed results. The
 * inputs go past the normal range on purpose, because progress values outside 0 to 1 have to be
 * clamped before they are drawn.
 */
#include "app/ui/Tiles.h"
#include "app/ui/Poses.h"

#include <cmath>

#include <gtest/gtest.h>

namespace plivok {
namespace {

TEST(Tiles, ShowsTheTimeLeftElseThePercentRoundedDown)
{
    // A known time left wins over the percentage, as 0.5 with 3630 seconds shows. That is 60.5
    // minutes and reads as 1 h 1 min, so the half minute is not dropped. NaN counts as no
    // progress.
    const std::tuple<double, std::optional<double>, const char*> rows[] = {
        {0, std::nullopt, "0%"},     {0.999, std::nullopt, "99%"},       {1, std::nullopt, "100%"},
        {1.7, std::nullopt, "100%"}, {-0.2, std::nullopt, "0%"},         {NAN, std::nullopt, "0%"},
        {0, 30.0, "jeszcze 30 s"},   {0.5, 3630.0, "jeszcze 1 h 1 min"},
    };
    for (const auto& [fraction, left, text] : rows)
        EXPECT_EQ(Tiles::progressText(fraction, left), QString::fromUtf8(text)) << fraction;
}

TEST(Tiles, GivesEveryKindASymbol)
{
    const std::pair<ItemKind, const char*> rows[] = {
        {ItemKind::photo, "photo"}, {ItemKind::video, "film"}, {ItemKind::text, "text.alignleft"},
        {ItemKind::file, "doc"},    {ItemKind::card, "doc"},   {ItemKind::request, "doc"},
    };
    for (const auto& [kind, symbol] : rows)
        EXPECT_EQ(Tiles::kindSymbol(kind), QString::fromLatin1(symbol));
    // Names are matched with their case: "Photo" is not recognised and falls back to a plain file.
    EXPECT_EQ(Tiles::kindNamed(QStringLiteral("agent-hello")), ItemKind::agentHello);
    EXPECT_EQ(Tiles::kindNamed(QStringLiteral("Photo")), ItemKind::file);
}

TEST(Tiles, SpacesLargeGlyphsWider)
{
    EXPECT_EQ(Tiles::rowSpacing(38), 10);
    EXPECT_EQ(Tiles::lineSpacing(38), 5);
    EXPECT_EQ(Tiles::rowSpacing(50), 12);
    EXPECT_EQ(Tiles::lineSpacing(50), 6);
    // 44 still has the narrow spacing, so the step to 12 lies above it.
    EXPECT_EQ(Tiles::rowSpacing(44), 10);
}

TEST(Tiles, NeverDrawsAFillNarrowerThanADot)
{
    // The track is 200 wide and the dot 4: 0.5 gives 100, 0.01 would give 2 and is raised to 4,
    // and 3 is held at 200.
    const std::pair<double, double> rows[] = {{0, 4}, {-1, 4}, {0.5, 100}, {1, 200}, {3, 200}, {0.01, 4}};
    for (const auto& [value, width] : rows)
        EXPECT_EQ(Tiles::progressFill(value, 200, 4), width) << value;
}

TEST(Tiles, InsetsOnlyFileIcons)
{
    // A tenth of the side: 60 gives 6.
    EXPECT_DOUBLE_EQ(Tiles::thumbnailInset(ItemKind::file, 60), 6);
    EXPECT_EQ(Tiles::thumbnailInset(ItemKind::photo, 60), 0);
    EXPECT_FALSE(Tiles::thumbnailFills(ItemKind::file));
    EXPECT_TRUE(Tiles::thumbnailFills(ItemKind::video));
    // Four pixels for each unit of the side: 38 * 4 = 152.
    EXPECT_EQ(Tiles::previewPixels(38), 152);
}

TEST(Poses, StackTheDeckBehindTheCard)
{
    using Poses::Pose;
    struct Row {
        int n, under;
        Pose pose;
    };
    // Layer n shrinks by 0.06 and moves by 12 for each step back, so n = 3 gives 1 - 0.18 = 0.82
    // and 36. A layer with n above `under` has no card to stand for and stays invisible at full
    // size.
    const Row rows[] = {
        {1, 0, {1, 0, 0}}, {1, 2, {0.94, 12, 1}}, {2, 2, {0.88, 24, 1}}, {3, 2, {1, 0, 0}}, {3, 5, {0.82, 36, 1}},
    };
    for (const auto& row : rows) {
        const auto pose = Poses::deckLayer(row.n, row.under);
        // The scale is compared with a tolerance because fractions such as 0.06 have no exact
        // binary form.
        EXPECT_NEAR(pose.scale, row.pose.scale, 1e-12) << row.n << "/" << row.under;
        EXPECT_EQ(pose.dy, row.pose.dy) << row.n << "/" << row.under;
        EXPECT_EQ(pose.opacity, row.pose.opacity) << row.n << "/" << row.under;
    }
    EXPECT_EQ(Poses::intoIcon(false, 40), (Pose{1, 0, 1}));
    EXPECT_EQ(Poses::intoIcon(true, 40), (Pose{0.06, -40, 0}));
}

} // namespace
} // namespace plivok
