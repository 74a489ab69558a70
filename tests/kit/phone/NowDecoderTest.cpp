/*
 * Checks which samples a decoder feeds to its codec to show a requested frame, using fake codecs
 * that log each decoded tick time instead of decoding. The clips carry empty payloads, so a sample
 * is known by its time alone. A test asks for an image, then compares the log with the expected
 * run of times; since the decoder remembers what it last showed, the order of requests within a
 * test matters.
 */
#include "kit/phone/NowDecoder.h"
#include "tests/kit/phone/FakeCodecs.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace plivok {
namespace {

using fake::FakeCodecs;

constexpr std::int64_t tick = nowTimescale / 30;

/// `count` frames at 30 a second, key frames where `keys` says; each sample's time names its index.
NowClip clipOf(int count, std::vector<int> keys, std::int32_t width = 1920, std::int32_t height = 1080)
{
    // The span of 100 s is far longer than the clips here, so the ring evicts nothing and ring
    // index equals frame number. A non-empty clip needs 0 among its keys, or the first append is
    // refused.
    NowTapeRing ring{100};
    for (int i = 0; i < count; ++i) {
        const bool key = std::ranges::find(keys, i) != keys.end();
        auto sample = std::make_shared<NowSample>(NowSample{{}, i * tick, key});
        EXPECT_TRUE(ring.append({sample->seconds(), key, 1, sample}));
    }
    return {ring, std::make_shared<NowFormat>(NowFormat{width, height, {}}), 1 / 30.0};
}

// Both ends are included: frames(15, 17) gives 45000, 48000 and 51000.
std::vector<std::int64_t> frames(int first, int last)
{
    std::vector<std::int64_t> out(std::size_t(last - first + 1));
    std::iota(out.begin(), out.end(), first);
    for (auto& each : out)
        each *= tick;
    return out;
}

// The codecs must be declared before the decoder, whose initialiser uses them, and so they also
// outlive it.
struct Viewed {
    FakeCodecs codecs;
    std::unique_ptr<NowDecoder> decoder =
        NowDecoder::make(clipOf(30, {0, 15}), std::nullopt, NowPicture::Format::rgba, codecs);

    /// The frames decoded to show `index`.
    std::vector<std::int64_t> show(std::ptrdiff_t index)
    {
        // Clearing first leaves only this request's samples in the log.
        codecs.decoded->clear();
        EXPECT_TRUE(decoder->image(index)) << index;
        return *codecs.decoded;
    }
};

TEST(NowDecoder, DecodesOnWithinAGroupAndFromItsKeyFrameOtherwise)
{
    Viewed viewed;
    EXPECT_EQ(viewed.show(20), frames(15, 20));
    EXPECT_EQ(viewed.decoder->lastRun(), 6);
    EXPECT_EQ(viewed.show(21), frames(21, 21));
    EXPECT_EQ(viewed.decoder->lastRun(), 1);
    // Asking again for the frame already shown cannot continue from it, so the run restarts at key
    // frame 15 and takes seven frames.
    EXPECT_EQ(viewed.show(21), frames(15, 21));
    EXPECT_EQ(viewed.decoder->lastRun(), 7);
    EXPECT_EQ(viewed.show(10), frames(0, 10));
    EXPECT_EQ(viewed.decoder->lastRun(), 11);
    EXPECT_GE(viewed.decoder->lastCost(), 0);
}

TEST(NowDecoder, BringsTheIndexIntoTheClip)
{
    Viewed viewed;
    EXPECT_EQ(viewed.show(-3), frames(0, 0));
    EXPECT_EQ(viewed.show(99), frames(15, 29));
}

TEST(NowDecoder, AnErrorAnywhereInTheRunLeavesNothingShown)
{
    // Tick 17 breaks the run in its middle, tick 20 at the requested frame itself.
    for (const std::int64_t failing : {17 * tick, 20 * tick}) {
        Viewed viewed;
        ASSERT_TRUE(viewed.decoder->image(16));
        viewed.codecs.failing->insert(failing);
        EXPECT_FALSE(viewed.decoder->image(20));
        // A failed request leaves the count of the last successful run in place.
        EXPECT_EQ(viewed.decoder->lastRun(), 2) << "the run to 16, 15 and 16";
        viewed.codecs.failing->clear();
        EXPECT_EQ(viewed.show(21), frames(15, 21)) << "from the key frame, not on top of a broken one";
    }
}

TEST(NowDecoder, FitsFramesInEvenSizesNeverLarger)
{
    using Size = NowDecoder::Size;
    // The width limits the scale to 1000 / 1920, which makes the height 562.5, brought to the even
    // 562. Without shrinking, an odd 1921 × 1081 goes up to the next even sizes.
    EXPECT_EQ(NowDecoder::fitted(1920, 1080, {1000, 1000}), (Size{1000, 562}));
    EXPECT_EQ(NowDecoder::fitted(1920, 1080, {4000, 3000}), (Size{1920, 1080}));
    EXPECT_EQ(NowDecoder::fitted(1920, 1080, {0, 500}), std::nullopt);
    EXPECT_EQ(NowDecoder::fitted(1921, 1081, {4000, 3000}), (Size{1922, 1082}));

    FakeCodecs codecs;
    ASSERT_TRUE(NowDecoder::make(clipOf(3, {0}), NowDecoder::Fit{1000, 1000}, NowPicture::Format::nv12, codecs));
    ASSERT_TRUE(NowDecoder::make(clipOf(3, {0}), NowDecoder::Fit{0, 1000}, NowPicture::Format::nv12, codecs));
    ASSERT_EQ(codecs.decoderSetups.size(), 2U);
    EXPECT_EQ(codecs.decoderSetups[0].width, 1000);
    EXPECT_EQ(codecs.decoderSetups[0].height, 562);
    EXPECT_EQ(codecs.decoderSetups[0].pixelFormat, NowPicture::Format::nv12);
    // A box with a zero side yields no fitted size; the decoder is still made, with no width in
    // its setup.
    EXPECT_FALSE(codecs.decoderSetups[1].width);
}

TEST(NowDecoder, ShowsNothingOfAnEmptyClip)
{
    FakeCodecs codecs;
    auto decoder = NowDecoder::make(clipOf(0, {}), std::nullopt, NowPicture::Format::rgba, codecs);
    ASSERT_TRUE(decoder);
    EXPECT_FALSE(decoder->image(0));
    EXPECT_TRUE(codecs.decoded->empty());
}

} // namespace
} // namespace plivok
