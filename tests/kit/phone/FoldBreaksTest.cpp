#include "kit/phone/Fold.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plivok;

namespace {

void add(std::vector<float>& lines, int count, float busyness)
{
    lines.insert(lines.end(), count, busyness);
}

/// Ten blank lines, twenty blocks of four content lines each followed by two blank lines (eight after the
/// tenth), and six more blank lines: 142 lines.
std::vector<float> page()
{
    std::vector<float> lines;
    add(lines, 10, 1);
    for (int block = 1; block <= 20; ++block) {
        add(lines, 4, 40);
        add(lines, block == 10 ? 8 : 2, 1);
    }
    add(lines, 6, 1);
    return lines;
}

} // namespace

TEST(FoldBreaks, CutsIntoTheWidestBlankBand)
{
    const auto lines = page();
    ASSERT_EQ(lines.size(), 142u);
    // The only big gap is lines 68 … 75. A target of 71 leaves 72 lines without a gap after the cut; 72 takes
    // it, two lines below the content above.
    EXPECT_EQ(Fold::Breaks::find(lines, 2, 64), (Fold::Breaks{{0, 70.0 / 142, 1}, true}));
    EXPECT_EQ(Fold::Breaks(Fold::Profile{lines, true}, 2, 64), (Fold::Breaks{{0, 70.0 / 142, 1}, true}));
    // Not plain paper: equal strips whatever the bands.
    EXPECT_EQ(Fold::Breaks(Fold::Profile{lines, false}, 2, 64), (Fold::Breaks{{0, 0.5, 1}, false}));
}

TEST(FoldBreaks, EqualStripsWhenTheBandsDoNotAllowIt)
{
    const auto lines = page();
    // Fewer than 8 lines per piece.
    EXPECT_EQ(Fold::Breaks::find(std::span(lines).first(15), 2, 64), (Fold::Breaks{{0, 0.5, 1}, false}));
    // 19 gaps are fewer than 5 for each of 4 pieces.
    EXPECT_EQ(Fold::Breaks::find(lines, 4, 64), (Fold::Breaks{{0, 0.25, 0.5, 0.75, 1}, false}));
    EXPECT_EQ(Fold::Breaks::find(lines, 1, 64), (Fold::Breaks{{0, 1}, false}));
    EXPECT_EQ(Fold::Breaks::find(lines, 0, 64), (Fold::Breaks{{0, 1}, false}));
    EXPECT_EQ(Fold::Breaks::find({}, 2, 64), (Fold::Breaks{{0, 0.5, 1}, false}));
}

TEST(FoldBreaks, AFaintSpeckSpoilsTheBandBeforeIt)
{
    // Nine bands of three blank lines between ten blocks of content; the fifth band has a one-line speck in
    // its middle. Two pieces need ten gaps: a strong speck splits the band into two gaps, a faint one (at
    // most half the median peak, 20) leaves only the part after it.
    auto withSpeck = [](float speck) {
        std::vector<float> lines;
        add(lines, 6, 1);
        for (int block = 1; block <= 10; ++block) {
            add(lines, 4, 40);
            if (block == 5) {
                add(lines, 1, 1);
                add(lines, 1, speck);
                add(lines, 1, 1);
            } else if (block < 10) {
                add(lines, 3, 1);
            }
        }
        add(lines, 6, 1);
        return lines;
    };
    EXPECT_TRUE(Fold::Breaks::find(withSpeck(30), 2, 16).onPaper);
    EXPECT_FALSE(Fold::Breaks::find(withSpeck(10), 2, 16).onPaper);
}

TEST(FoldBreaks, OnCleanPaperFaintLinesAreNotBlank)
{
    // Ten blank lines (busyness 0), twenty blocks of four content lines with two blank lines between, except
    // that the eleventh block is followed by 3 blank, 2 faint (busyness 4) and 3 blank lines; 140 lines in
    // all. With the paper this clean the level for wide bands is 0 × 4 + 2 = 2, so the faint lines are a
    // speck that keeps the first half of that band from being a gap, and no band is wide enough to be big.
    // The blank-line search then cuts one line into the band at 68 … 69: the target of 70 leaves 71 lines and
    // a third piece, the target of 71 does not. At the level of 6 the band would be big, and the cut at 76.
    std::vector<float> lines;
    add(lines, 10, 0);
    for (int block = 1; block <= 20; ++block) {
        add(lines, 4, 40);
        if (block == 11) {
            add(lines, 3, 0);
            add(lines, 2, 4);
            add(lines, 3, 0);
        } else if (block < 20) {
            add(lines, 2, 0);
        }
    }
    add(lines, 6, 0);
    ASSERT_EQ(lines.size(), 140u);
    EXPECT_EQ(Fold::Breaks::find(lines, 2, 64), (Fold::Breaks{{0, 69.0 / 140, 1}, true}));
}
