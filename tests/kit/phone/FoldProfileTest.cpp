#include "kit/phone/Fold.h"
#include "kit/phone/FoldPixels.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plivok;
using Axis = Fold::Axis;

namespace {

/// An opaque picture to draw into, tightly packed.
struct Picture {
    int width;
    int height;
    std::vector<std::uint8_t> bytes;

    Picture(int w, int h, std::uint8_t grey = 255) : width(w), height(h), bytes(std::size_t(w) * h * 4, grey)
    {
        for (std::size_t i = 3; i < bytes.size(); i += 4)
            bytes[i] = 255;
    }
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        std::uint8_t* p = bytes.data() + (std::size_t(y) * width + x) * 4;
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    void row(int y, std::uint8_t grey)
    {
        for (int x = 0; x < width; ++x)
            set(x, y, grey, grey, grey);
    }
    Fold::Image image() const { return {bytes, width, height, std::size_t(width) * 4}; }
};

} // namespace

TEST(FoldProfile, MeasuresLinesAgainstThePaper)
{
    // 8 × 32 at 8 samples: 32 lines, one per pixel row. White paper with a black band on rows 10 … 13.
    Picture page(8, 32);
    for (int y = 10; y < 14; ++y)
        page.row(y, 0);
    const Fold::Profile profile(page.image(), Axis::columns, 8);
    ASSERT_EQ(profile.busyness.size(), 32u);
    EXPECT_TRUE(profile.plainBackground);
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(profile.busyness[y], y >= 10 && y < 14 ? 255.0f : 0.0f) << y;

    // A uniform image: nothing is busy.
    const Fold::Profile blank(Picture(40, 10).image(), Axis::rows, 10);
    EXPECT_EQ(blank.busyness, std::vector<float>(40, 0.0f));
    EXPECT_TRUE(blank.plainBackground);
}

TEST(FoldProfile, WithoutARunOfAlikeLinesTheDominantLevelIsTheBackground)
{
    // Alternating black and white rows: no two neighbours alike. Both bins are equally full; black wins.
    Picture stripes(8, 16);
    for (int y = 0; y < 16; y += 2)
        stripes.row(y, 0);
    const Fold::Profile profile(stripes.image(), Axis::columns, 8);
    EXPECT_FALSE(profile.plainBackground);
    ASSERT_EQ(profile.busyness.size(), 16u);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(profile.busyness[y], y % 2 ? 255.0f : 0.0f) << y;

    // Every row alike, but the reference row itself is striped across: not plain paper.
    Picture bars(8, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; x += 2)
            bars.set(x, y, 0, 0, 0);
    const Fold::Profile barred(bars.image(), Axis::columns, 8);
    EXPECT_FALSE(barred.plainBackground);
    EXPECT_EQ(barred.busyness, std::vector<float>(16, 0.0f));
}

TEST(FoldProfile, EmptyWhenItCannotBeMade)
{
    const Picture page(40, 10);
    EXPECT_EQ(Fold::Profile(page.image(), Axis::rows, 0), Fold::Profile{});
    EXPECT_EQ(Fold::Profile(page.image(), Axis::rows, -3), Fold::Profile{});
    Fold::Image torn = page.image();
    torn.pixels = torn.pixels.first(torn.pixels.size() - 1);
    EXPECT_EQ(Fold::Profile(torn, Axis::rows, 10), Fold::Profile{});
    Fold::Image narrowStride = page.image();
    narrowStride.stride = 4 * 40 - 4;
    EXPECT_EQ(Fold::Profile(narrowStride, Axis::rows, 10), Fold::Profile{});

    // 4000 × 1 at a million samples would be four billion lines: bounded to 4096 before it becomes an
    // integer, and then too many bytes to draw.
    const Picture strip(4000, 1);
    EXPECT_EQ(Fold::Profile(strip.image(), Axis::rows, 1000000), Fold::Profile{});
    // A strip seen across gets its one line.
    EXPECT_EQ(Fold::Profile(strip.image(), Axis::columns, 16).busyness.size(), 1u);
    EXPECT_EQ(Fold::Profile(strip.image(), Axis::rows, 1).busyness.size(), 4000u);
}

TEST(FoldProfile, ResamplesWithABoxFilter)
{
    Picture halves(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            halves.set(x, y, 0, 0, 0);
    EXPECT_EQ(FoldPixels::grey(halves.image(), 2, 1), (std::vector<std::uint8_t>{255, 0}));
    // Three cells over two pixels: the middle one is half of each, 127.5 rounded away from zero.
    Picture pair(2, 1);
    pair.set(1, 0, 0, 0, 0);
    EXPECT_EQ(FoldPixels::grey(pair.image(), 3, 1), (std::vector<std::uint8_t>{255, 128, 0}));
    EXPECT_EQ(FoldPixels::grey(pair.image(), 1, 2), (std::vector<std::uint8_t>{128, 128}));

    // Grey is the luma of the colour drawn over black: 0.299 × 255 for red, and nothing for a clear pixel.
    Picture colours(2, 1);
    colours.set(0, 0, 255, 0, 0);
    colours.set(1, 0, 255, 255, 255, 0);
    EXPECT_EQ(FoldPixels::grey(colours.image(), 2, 1), (std::vector<std::uint8_t>{76, 0}));
    EXPECT_EQ(FoldPixels::grey(colours.image(), 0, 1), std::nullopt);
}

TEST(FoldEdgeColor, TakesTheDominantColourAlongTheCut)
{
    // A column that is half white and half black: equal bins, and the lower one wins.
    Picture page(10, 4);
    for (int y = 2; y < 4; ++y)
        page.set(4, y, 0, 0, 0);
    EXPECT_EQ(Fold::edgeColor(page.image(), Axis::rows, 0.5), (Fold::Color{0, 0, 0, 1}));
    // The column at 0.55 is round(5.5) − 1 = 5: white.
    EXPECT_EQ(Fold::edgeColor(page.image(), Axis::rows, 0.55), (Fold::Color{1, 1, 1, 1}));
    EXPECT_EQ(Fold::edgeColor(page.image(), Axis::rows, 0), std::nullopt);
    EXPECT_EQ(Fold::edgeColor(page.image(), Axis::rows, 1), std::nullopt);

    // Colours are premultiplied: (200, 100, 50) at alpha 128 is kept as (100, 50, 25).
    Picture tinted(3, 4);
    for (int x = 0; x < 3; ++x) {
        tinted.set(x, 1, 200, 100, 50, 128);
        tinted.set(x, 2, 200, 100, 50, 128);
    }
    const auto colour = Fold::edgeColor(tinted.image(), Axis::columns, 0.5); // row round(2) − 1 = 1
    ASSERT_TRUE(colour);
    EXPECT_DOUBLE_EQ(colour->red, 100 / 255.0);
    EXPECT_DOUBLE_EQ(colour->green, 50 / 255.0);
    EXPECT_DOUBLE_EQ(colour->blue, 25 / 255.0);
    EXPECT_EQ(colour->alpha, 1.0);
}
