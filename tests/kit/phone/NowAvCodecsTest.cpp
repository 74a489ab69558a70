// The tape, the decoder and the still on the real codecs, in process.

#include "kit/phone/codecs/NowAvCodecs.h"
#include "kit/phone/NowDecoder.h"
#include "kit/phone/NowExport.h"
#include "kit/phone/NowTape.h"

#include <gtest/gtest.h>

#include <cstring>

namespace plivok {
namespace {

constexpr std::size_t width = 128;
constexpr std::size_t height = 96;

// Mid grey with a white 16 × 16 square that moves one pixel right each frame, from x = 40, y = 40.
NowPicture square(int index)
{
    NowPicture picture = NowPicture::blank(NowPicture::Format::i420, width, height);
    std::memset(picture.planes[0].data, 126, width * height);
    for (std::size_t y = 40; y < 56; ++y)
        std::memset(picture.planes[0].data + y * width + 40 + std::size_t(index), 235, 16);
    std::memset(picture.planes[1].data, 128, width * height / 4);
    std::memset(picture.planes[2].data, 128, width * height / 4);
    return picture;
}

TEST(NowAvCodecs, TapeAndDecodeTheCameraFrames)
{
    auto codecs = std::make_shared<NowAvCodecs>();
    const auto tape = NowTape::make(NowTapeSettings::standard(), codecs);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(tape->append(square(i), i / 30.0)) << i;
        tape->flush();
    }
    EXPECT_EQ(tape->skipped(), 0);
    EXPECT_FALSE(tape->failure());
    const auto clip = tape->clip();
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->count(), 20);
    EXPECT_EQ(clip->width(), 128);
    EXPECT_EQ(clip->height(), 96);
    for (std::ptrdiff_t i = 0; i < clip->count(); ++i) {
        const auto& frame = clip->frames()[std::size_t(i)];
        EXPECT_EQ(frame.payload->ticks, i * 3000) << "90,000 ticks a second, 30 frames";
        EXPECT_EQ(frame.isKey, i == 0 || i == 15) << i;
    }

    // 128 × 96 in a 64 × 64 box: half the size, so the square of frame 17 spans x 28.5 … 36.5, y 20 … 28.
    const auto decoder = NowDecoder::make(*clip, NowDecoder::Fit{64, 64}, NowPicture::Format::rgba, *codecs);
    ASSERT_TRUE(decoder);
    const auto picture = decoder->image(17);
    ASSERT_TRUE(picture);
    EXPECT_EQ(decoder->lastRun(), 3);
    ASSERT_EQ(picture->width, 64U);
    ASSERT_EQ(picture->height, 48U);
    const auto red = [&](std::size_t x, std::size_t y) {
        return int(picture->planes[0].data[y * picture->planes[0].stride + x * 4]);
    };
    // Limited-range Y 235 is full white and 126 a middle grey once turned to RGB.
    EXPECT_GT(red(33, 24), 235) << "inside the square";
    EXPECT_NEAR(red(5, 5), 128, 12) << "the background";

    const QByteArray still = NowExport::heic(*picture, 0.9, *codecs);
    EXPECT_TRUE(still.mid(4, 8) == "ftypheic") << still.left(12).toHex().toStdString();

    // Back to frame 5, decoded again from key frame 0: its square spans x 22.5 … 30.5, short of x 33.
    const auto earlier = decoder->image(5);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(decoder->lastRun(), 6);
    const auto redOf = [&](std::size_t x, std::size_t y) {
        return int(earlier->planes[0].data[y * earlier->planes[0].stride + x * 4]);
    };
    EXPECT_GT(redOf(26, 24), 235) << "inside the square";
    EXPECT_NEAR(redOf(33, 24), 128, 12) << "where frame 17's square was";
}

TEST(NowAvCodecs, MakeNoDecoderWithoutParameterSets)
{
    NowAvCodecs codecs;
    NowTapeRing ring{5};
    ASSERT_TRUE(ring.append({0, true, 1, std::make_shared<NowSample>(NowSample{{0, 0, 1}, 0, true})}));
    const NowClip clip{ring, std::make_shared<NowFormat>(NowFormat{128, 96, {}}), 1 / 30.0};
    EXPECT_FALSE(NowDecoder::make(clip, std::nullopt, NowPicture::Format::rgba, codecs));
}

} // namespace
} // namespace plivok
