/*
 * Checks a ring of timed frames that always begins at a key frame, so that what it holds can be
 * decoded from its start. Appending refuses frames that break the order or the byte account, then
 * sheds whole groups from the front once later frames cover the span. The lookups by index and
 * time, and the range to decode for a frame, work on the indices that remain after shedding.
 */
#include "kit/phone/NowRing.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace plivok {
namespace {

using Ring = NowRing<std::string>;

// The default of 10 bytes makes the ring's byte total ten times its frame count. The payload is
// the time with six decimals, such as "0.500000".
Ring::Frame frame(double time, bool key, std::int64_t bytes = 10)
{
    return {time, key, bytes, std::to_string(time)};
}

std::vector<double> times(const Ring& ring)
{
    std::vector<double> out;
    for (const auto& each : ring.frames())
        out.push_back(each.time);
    return out;
}

/// Frames at 0, 1, … `count` − 1 seconds, key frames where `keys` says.
Ring filled(int count, std::vector<int> keys)
{
    // A span of 1000 s sheds nothing in these short rings, so index and time in seconds agree.
    Ring ring{1000};
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(ring.append(frame(i, std::ranges::find(keys, i) != keys.end())));
    return ring;
}

TEST(NowRing, BeginsAtAKeyFrameAndOnlyMovesForward)
{
    Ring ring{2};
    EXPECT_FALSE(ring.append(frame(0, false)));
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_TRUE(ring.append(frame(0, true)));
    EXPECT_FALSE(ring.append(frame(0, false))); // the same time
    EXPECT_FALSE(ring.append(frame(-1, true))); // earlier
    // A time that is no number cannot be ordered against the others, so it is refused even on a
    // key frame.
    EXPECT_FALSE(ring.append(frame(std::numeric_limits<double>::quiet_NaN(), true)));
    EXPECT_TRUE(ring.append(frame(0.5, false)));
    EXPECT_EQ(times(ring), (std::vector<double>{0, 0.5}));
    EXPECT_EQ(ring.frames().back().payload, "0.500000");
    EXPECT_EQ(ring.bytes(), 20);
}

TEST(NowRing, ShedsWholeGroupsOnceTheSpanIsCovered)
{
    Ring ring{2};
    for (int i = 0; i <= 7; ++i) {
        EXPECT_TRUE(ring.append(frame(i * 0.5, i % 2 == 0)));
        // The group of 0.0 and 0.5 goes only when the key frame at 3.0 comes.
        EXPECT_EQ(ring.evicted(), i < 6 ? 0 : 2) << i;
    }
    EXPECT_EQ(times(ring), (std::vector<double>{1, 1.5, 2, 2.5, 3, 3.5}));
    EXPECT_EQ(ring.bytes(), 60);
    EXPECT_EQ(ring.start(), 1);
    EXPECT_EQ(ring.end(), 3.5);
    EXPECT_EQ(ring.duration(), 2.5);

    ring.clear();
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(ring.bytes(), 0);
    // Clearing does not count as eviction, nor does it reset the count.
    EXPECT_EQ(ring.evicted(), 2);
    EXPECT_EQ(ring.start(), std::nullopt);
    EXPECT_EQ(ring.end(), std::nullopt);
    EXPECT_EQ(ring.duration(), 0);
    EXPECT_FALSE(ring.append(frame(4, false))); // empty again, so a key frame first
}

// Each frame has a different size, so the total shows exactly which ones were taken off: 5 and 7
// go and leave 11.
TEST(NowRing, WithNoSpanEachKeyFrameShedsAllBeforeIt)
{
    Ring ring{0};
    ASSERT_TRUE(ring.append(frame(0, true, 5)));
    ASSERT_TRUE(ring.append(frame(0.5, false, 7)));
    ASSERT_TRUE(ring.append(frame(1, true, 11)));
    EXPECT_EQ(times(ring), std::vector<double>{1});
    EXPECT_EQ(ring.bytes(), 11);
    EXPECT_EQ(ring.evicted(), 2);
    ASSERT_TRUE(ring.append(frame(1.5, false, 13)));
    EXPECT_EQ(times(ring), (std::vector<double>{1, 1.5}));
    ASSERT_TRUE(ring.append(frame(2, true, 17)));
    EXPECT_EQ(times(ring), std::vector<double>{2});
    EXPECT_EQ(ring.bytes(), 17);
    EXPECT_EQ(ring.evicted(), 4);
}

TEST(NowRing, ShedsEveryGroupThatOneLateFrameUncovers)
{
    // Key frames at 0, 1 and 2 s and a span of 3 s: a frame at 5 s leaves 4 s behind the second key frame and
    // 3 s behind the third, so both older groups go at once.
    Ring ring{3};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ring.append(frame(i, true)));
    EXPECT_EQ(ring.evicted(), 0);
    ASSERT_TRUE(ring.append(frame(5, false)));
    EXPECT_EQ(times(ring), (std::vector<double>{2, 5}));
    EXPECT_EQ(ring.evicted(), 2);
    EXPECT_EQ(ring.bytes(), 20);
}

TEST(NowRing, RefusesSizesTheAccountCannotHold)
{
    Ring ring{10};
    const auto most = std::numeric_limits<std::int64_t>::max();
    EXPECT_FALSE(ring.append(frame(0, true, -1)));
    ASSERT_TRUE(ring.append(frame(0, true, most - 1)));
    // The sum would pass the largest 64-bit value, so the frame must be refused before adding, as
    // signed overflow is undefined. The refused frame leaves no trace: one at the same time with 1
    // byte still fits.
    EXPECT_FALSE(ring.append(frame(1, false, 2)));
    EXPECT_EQ(ring.bytes(), most - 1);
    EXPECT_TRUE(ring.append(frame(1, false, 1)));
    EXPECT_EQ(ring.bytes(), most);
}

TEST(NowRing, FindsKeyFramesAndNearestFrames)
{
    EXPECT_EQ(Ring{1}.keyIndex(0), -1);
    EXPECT_EQ(Ring{1}.nearest(0), std::nullopt);

    const Ring ring = filled(6, {0, 3});
    // An index outside the ring is brought to its nearest end before the search goes back to a key
    // frame.
    const std::pair<std::ptrdiff_t, std::ptrdiff_t> keys[] = {{-5, 0}, {0, 0}, {2, 0}, {3, 3}, {5, 3}, {99, 3}};
    for (const auto& [index, key] : keys)
        EXPECT_EQ(ring.keyIndex(index), key) << index;

    // Halfway between two frames the earlier one wins: 1.5 gives 1 and 4.5 gives 4.
    const std::pair<double, std::ptrdiff_t> nearest[] = {
        {-3, 0}, {0, 0}, {1.5, 1}, {1.6, 2}, {1.4, 1}, {4, 4}, {4.5, 4}, {5, 5}, {60, 5},
    };
    for (const auto& [time, index] : nearest)
        EXPECT_EQ(ring.nearest(time), index) << time;
    EXPECT_EQ(filled(1, {0}).nearest(7), 0);
}

// Both ends of a range are included. Decoding goes on after the last shown frame only if that lies
// before the wanted one and in the same group: for 7 after 5 it is 6 to 7, but after 3, from the
// group before key frame 4, it is 4 to 7.
TEST(NowRing, DecodesOnFromTheLastShownFrameOrFromTheKeyFrame)
{
    using Range = Ring::Range;
    const Ring ring = filled(9, {0, 4});
    EXPECT_EQ(ring.decodeRange(7, 5), (Range{6, 7}));
    EXPECT_EQ(ring.decodeRange(7, 7), (Range{4, 7}));
    EXPECT_EQ(ring.decodeRange(7, 3), (Range{4, 7}));
    EXPECT_EQ(ring.decodeRange(7, 8), (Range{4, 7}));
    EXPECT_EQ(ring.decodeRange(7, std::nullopt), (Range{4, 7}));
    EXPECT_EQ(ring.decodeRange(4, 3), (Range{4, 4}));
    EXPECT_EQ(ring.decodeRange(2, 0), (Range{1, 2}));
    // A frame the ring does not hold cannot be reached.
    EXPECT_EQ(ring.decodeRange(9, 5), std::nullopt);
    EXPECT_EQ(ring.decodeRange(-1, std::nullopt), std::nullopt);
    EXPECT_EQ(Ring{1}.decodeRange(0, std::nullopt), std::nullopt);
}

// A payload that cannot be copied makes this fail to compile if appending or shedding ever copies
// a frame.
TEST(NowRing, KeepsPayloadsThatOnlyMove)
{
    NowRing<std::unique_ptr<int>> ring{1};
    ASSERT_TRUE(ring.append({0, true, 4, std::make_unique<int>(7)}));
    ASSERT_TRUE(ring.append({2, true, 4, std::make_unique<int>(8)}));
    // The frame at 3 s is the one that sheds the first: it lies the full span of 1 s past the key
    // frame at 2.
    ASSERT_TRUE(ring.append({3, false, 4, std::make_unique<int>(9)}));
    ASSERT_EQ(ring.frames().size(), 2u);
    EXPECT_EQ(*ring.frames().front().payload, 8);
    EXPECT_EQ(*ring.frames().back().payload, 9);
}

} // namespace
} // namespace plivok
