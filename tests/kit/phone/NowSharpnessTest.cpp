#include "kit/phone/NowSharpness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace plivok {
namespace {

struct Plane {
    std::int64_t width, height, rowBytes;
    std::vector<std::uint8_t> bytes;

    Plane(std::int64_t w, std::int64_t h, std::int64_t row, std::uint8_t fill = 0)
        : width(w), height(h), rowBytes(row), bytes(std::size_t(h * row), fill)
    {
    }
    std::uint8_t& at(std::int64_t x, std::int64_t y) { return bytes[std::size_t(y * rowBytes + x)]; }
    [[nodiscard]] double sharpness() const { return NowSharpness::measure(bytes, width, height, rowBytes); }
};

// Padding past the width holds white, which a measure that read it would see.
Plane checkerboard(std::int64_t side, std::int64_t rowBytes)
{
    Plane plane{side, side, rowBytes, 255};
    for (std::int64_t y = 0; y < side; ++y)
        for (std::int64_t x = 0; x < side; ++x)
            plane.at(x, y) = (x + y) % 2 ? 255 : 0;
    return plane;
}

TEST(NowSharpness, MeasuresTheVarianceOfTheLaplacian)
{
    // Every Laplacian of a 0/255 checkerboard is ±1020, as many of each in a patch of even side: 1020².
    EXPECT_EQ(checkerboard(200, 200).sharpness(), 1'040'400);
    EXPECT_EQ(checkerboard(200, 256).sharpness(), 1'040'400);
    EXPECT_EQ(checkerboard(1000, 1000).sharpness(), 1'040'400);
    EXPECT_EQ(Plane(120, 120, 120, 77).sharpness(), 0);
}

TEST(NowSharpness, APlaneOfNinetyEightPixelsIsMeasuredFromItsSecondPixel)
{
    // Each patch is 96 × 96 from (1, 1), so a white pixel there has two neighbours inside it and two on
    // its border: L sums to 1020 − 2 × 255 and L² to 1020² + 2 × 255² over 9216 pixels, the same in all five.
    Plane plane{98, 98, 98};
    plane.at(1, 1) = 255;
    EXPECT_DOUBLE_EQ(plane.sharpness(), 1'170'450.0 / 9216 - (510.0 / 9216) * (510.0 / 9216));
    // One pixel further, every neighbour is inside: L sums to 0.
    Plane inside{98, 98, 98};
    inside.at(2, 2) = 255;
    EXPECT_DOUBLE_EQ(inside.sharpness(), 1'300'500.0 / 9216);
}

TEST(NowSharpness, MeasuresThePatchesAtTheCentreAndThreeTenthsIn)
{
    // In 400 × 400 the patch about (120, 120) runs from 72 to 167 each way and the one about (280, 280) from
    // 232 to 327; no other patch holds these two pixels or their neighbours. Each white pixel at a patch's
    // corner adds that patch the variance of the 98 × 98 case; the other three patches are flat.
    Plane plane{400, 400, 400};
    plane.at(72, 72) = 255;
    plane.at(327, 327) = 255;
    const double corner = 1'170'450.0 / 9216 - (510.0 / 9216) * (510.0 / 9216);
    EXPECT_DOUBLE_EQ(plane.sharpness(), 2 * corner / 5);
    // Just outside both: only a neighbour's Laplacian sees each, −255.
    Plane outside{400, 400, 400};
    outside.at(71, 72) = 255;
    outside.at(327, 328) = 255;
    EXPECT_DOUBLE_EQ(outside.sharpness(), 2 * (65'025.0 / 9216 - (255.0 / 9216) * (255.0 / 9216)) / 5);
}

TEST(NowSharpness, TooSmallOrShortPlanesMeasureZero)
{
    Plane narrow = checkerboard(100, 100);
    EXPECT_EQ(NowSharpness::measure(narrow.bytes, 9, 100, 100), 0);         // a side of 7
    EXPECT_EQ(NowSharpness::measure(narrow.bytes, 10, 10, 100), 1'040'400); // a side of 8 is enough

    // The last row needs only its width, and no byte more.
    const Plane board = checkerboard(200, 256);
    const std::span<const std::uint8_t> all = board.bytes;
    const std::size_t needed = 199 * 256 + 200;
    EXPECT_EQ(NowSharpness::measure(all.first(needed), 200, 200, 256), 1'040'400);
    EXPECT_EQ(NowSharpness::measure(all.first(needed - 1), 200, 200, 256), 0);
    EXPECT_EQ(NowSharpness::measure({}, 200, 200, 256), 0);

    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(NowSharpness::measure(all, 200, 200, 199), 0); // rows shorter than the width
    EXPECT_EQ(NowSharpness::measure(all, 200, 200, huge), 0);
    EXPECT_EQ(NowSharpness::measure(all, 200, huge, 256), 0);
    EXPECT_EQ(NowSharpness::measure(all, -200, 200, 256), 0);
    EXPECT_EQ(NowSharpness::measure(all, std::numeric_limits<std::int64_t>::min(), 200, 256), 0);
}

} // namespace
} // namespace plivok
