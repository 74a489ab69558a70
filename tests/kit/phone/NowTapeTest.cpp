/*
 * Frames go into a tape through append and stay inside a fake encoder until a test lets them out,
 * so each test decides how many are in flight when the next frame, clear or reset arrives. Outputs
 * that come back fill the recording, which is read through stats and clip. What the tape asked of
 * its encoders is read from the fake, which keeps its setups, its encoders and the frames
 * submitted to each. The settings and the clip are also tested on their own, without an encoder.
 */
#include "kit/phone/NowTape.h"
#include "kit/phone/NowTapeError.h"
#include "tests/kit/phone/FakeCodecs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace plivok {
namespace {

using fake::FakeCodecs;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A picture with a size and no pixels: the size is all that these tests vary.
NowPicture frame(std::size_t width = 1280, std::size_t height = 720)
{
    return NowPicture{NowPicture::Format::i420, width, height, {}, nullptr};
}

// The test keeps its own hold on the codecs it gives the tape, so it can inspect encoders the tape
// has already closed. The codecs must be declared before the tape, because members are initialised
// in that order and the tape's initialiser uses them.
struct Taped {
    std::shared_ptr<FakeCodecs> codecs = std::make_shared<FakeCodecs>();
    std::shared_ptr<NowTape> tape = NowTape::make(NowTapeSettings::standard(), codecs);

    /// Frame `index` at 30 a second, sent and, unless told otherwise, back out of the encoder at once.
    bool send(int index, bool deliver = true)
    {
        const bool taken = tape->append(frame(), index / 30.0);
        // A refused frame is not waiting in the encoder, so there is nothing of it to deliver.
        if (taken && deliver)
            codecs->last().deliver();
        return taken;
    }
};

TEST(NowTapeSettings, DeriveTheEncodersFigures)
{
    // Key frames are 30 × 0.5 = 15, and the bit rate is 0.12 bits a pixel: 1280 × 720 × 30 × 0.12
    // = 3,317,760.
    const auto standard = NowTapeSettings::standard();
    EXPECT_EQ(standard.keyFrames(), 15);
    EXPECT_EQ(standard.keyInterval(), 0.5);
    EXPECT_EQ(standard.bitRate(1920, 1080), 7'464'960);
    EXPECT_EQ(standard.bitRate(1280, 720), 3'317'760);
    // 5.5 s at 7,464,960 / 8 bytes a second.
    EXPECT_EQ(standard.expectedBytes(1920, 1080), 5'132'160);
    // 30 × 0.01 is 0.3 of a frame, and the count never goes below one.
    EXPECT_EQ(NowTapeSettings::make(30, 0.12, 0.01, 5).keyFrames(), 1);
}

TEST(NowTapeSettings, RefuseWhatDoesNotFitWhenMade)
{
    // Each row is frame rate, bits per pixel, key interval and seconds kept. In the row with 1e10
    // the single values are finite, but 1e300 × 1e10 key frames overflow a double. The last two
    // rows come to one key frame, so only their bit rate can be refused.
    const double rows[][4] = {
        {nan, 0.12, 0.5, 5},
        {inf, 0.12, 0.5, 5},
        {0, 0.12, 0.5, 5},
        {30, -1, 0.5, 5},
        {30, 0.12, 0, 5},
        {30, 0.12, 0.5, -1},
        {30, 0.12, 0.5, inf},
        {30, 0.12, nan, 5},
        {1e300, 0.12, 1e10, 5},
        // Rates that give no bit rate for even a single pixel: 1e600 and 1e20 bits a second.
        {1e300, 1e300, 1e-300, 5},
        {1e10, 1e10, 1e-10, 5},
    };
    for (const auto& row : rows) {
        try {
            (void)NowTapeSettings::make(row[0], row[1], row[2], row[3]);
            ADD_FAILURE() << row[0] << ' ' << row[1] << ' ' << row[2] << ' ' << row[3];
        } catch (const NowTapeError& error) {
            EXPECT_EQ(error.which(), NowTapeError::Case::badSettings);
        }
    }
    // One pixel needs 1e12 bits a second, which fits 64 bits, so making these settings succeeds
    // and only the size can fail.
    const auto fast = NowTapeSettings::make(1e12, 1, 1e-12, 5);
    // 2^32 × 2^32 overflows the pixel count itself; 2^30 × 2^30 = 2^60 pixels still fit, but not
    // once multiplied by 1e12.
    const std::pair<std::int64_t, std::int64_t> sizes[] = {
        {std::int64_t{1} << 32, std::int64_t{1} << 32}, {-1, 720}, {1 << 30, 1 << 30}};
    for (const auto& [width, height] : sizes) {
        try {
            (void)fast.bitRate(width, height);
            ADD_FAILURE() << width << 'x' << height;
        } catch (const NowTapeError& error) {
            EXPECT_EQ(error.which(), NowTapeError::Case::badSize);
        }
    }
}

TEST(NowTape, ForcesAKeyFrameEveryInterval)
{
    Taped taped;
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE(taped.send(i));
    // All frames are taken by a single encoder, so a position in its submitted list is also the
    // frame's index.
    std::vector<int> forced;
    for (std::size_t i = 0; i < taped.codecs->last().submitted.size(); ++i)
        if (taped.codecs->last().submitted[i].forceKey)
            forced.push_back(int(i));
    // 14/30 s is short of 0.5 s less a quarter frame (0.4917 s); 15/30 s is not.
    EXPECT_EQ(forced, (std::vector<int>{0, 15, 30}));
    ASSERT_EQ(taped.codecs->setups.size(), 1U);
    const auto& setup = taped.codecs->setups[0];
    EXPECT_EQ(setup.width, 1280);
    EXPECT_EQ(setup.keyFrames, 15);
    EXPECT_EQ(setup.bitRate, 3'317'760);
    const auto stats = taped.tape->stats();
    EXPECT_EQ(stats.frames, 45);
    // The length runs from the first frame's time to the last one's, so 45 frames span 44
    // intervals.
    EXPECT_NEAR(stats.seconds, 44 / 30.0, 1e-4);
    EXPECT_EQ(stats.bytes, 4500);
}

TEST(NowTape, RefusesAFifthFrameInFlight)
{
    Taped taped;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(taped.send(i, false));
    EXPECT_FALSE(taped.send(4, false));
    EXPECT_EQ(taped.tape->skipped(), 1);
    // One output frees one place: frame 5 takes it and frame 6 is refused again.
    taped.codecs->last().deliver();
    EXPECT_TRUE(taped.send(5, false));
    EXPECT_FALSE(taped.send(6, false));
    EXPECT_EQ(taped.tape->skipped(), 2);
}

TEST(NowTape, IgnoresOutputsOfAnEarlierRecording)
{
    Taped taped;
    EXPECT_TRUE(taped.send(0, false));
    EXPECT_TRUE(taped.send(1, false));
    taped.tape->clear();
    // These outputs belong to the recording that was cleared, though the encoder is the same one.
    // Had they been counted against the new recording, two places too many would open and frame 6
    // below would be taken.
    taped.codecs->last().completeFrames();
    EXPECT_FALSE(taped.tape->clip());
    // The two old outputs lowered nothing: four new frames fit, and no fifth.
    for (int i = 2; i < 6; ++i)
        EXPECT_TRUE(taped.send(i, false));
    EXPECT_FALSE(taped.send(6, false));
}

TEST(NowTape, ARefusedFrameIsNotInFlightAndFailsOnlyAnEncoderInUse)
{
    // Another thread may clear or reset the tape while the frame is being handed over; a reset closes the
    // encoder, which then refuses the frame for that reason alone.
    const struct {
        // What happens during the handover, then the failure expected afterwards and the number of
        // encoders made by the end of the row.
        const char* meanwhile;
        std::function<void(NowTape&)> action;
        std::optional<std::int32_t> failure;
        std::size_t encoders;
    } rows[] = {
        {"nothing", nullptr, -12, 1},
        {"clear", [](NowTape& tape) { tape.clear(); }, -12, 1},
        {"reset", [](NowTape& tape) { tape.reset(); }, std::nullopt, 2},
    };
    for (const auto& row : rows) {
        Taped taped;
        ASSERT_TRUE(taped.send(0));
        // Held by reference, since after a reset the last encoder is a different one.
        auto& first = taped.codecs->last();
        first.refuse = -12;
        if (row.action)
            first.during = [&taped, &row] { row.action(*taped.tape); };
        EXPECT_FALSE(taped.send(1, false)) << row.meanwhile;
        EXPECT_EQ(taped.tape->failure(), row.failure) << row.meanwhile;
        first.refuse = 0;
        // Nothing of the refused frame is left in flight: four frames fit, and no fifth.
        for (int i = 2; i < 6; ++i)
            EXPECT_TRUE(taped.send(i, false)) << row.meanwhile << ' ' << i;
        EXPECT_FALSE(taped.send(6, false)) << row.meanwhile;
        EXPECT_EQ(first.invalidated, row.encoders == 2) << row.meanwhile;
        EXPECT_EQ(taped.codecs->encoders.size(), row.encoders) << row.meanwhile;
        // After the reset, frame 2 opens the new encoder and must be a key frame, though it comes
        // only 2/30 s after the last one.
        EXPECT_TRUE(taped.codecs->last().submitted.front().forceKey) << row.meanwhile;
    }
}

TEST(NowTape, ErrorsAndEmptyOutputsOnlyLowerWhatIsInFlight)
{
    Taped taped;
    ASSERT_TRUE(taped.send(0));
    for (int i = 1; i < 5; ++i)
        ASSERT_TRUE(taped.send(i, false));
    auto& encoder = taped.codecs->last();
    // An error and an output without a sample each free a place, taking four in flight down to
    // two. Neither adds a frame, and the later status of 0 does not erase the −7.
    encoder.deliver(-7);
    encoder.deliver(0, false);
    EXPECT_EQ(taped.tape->failure(), -7);
    EXPECT_EQ(taped.tape->stats().frames, 1);
    EXPECT_TRUE(taped.send(5, false));
    EXPECT_TRUE(taped.send(6, false));
    EXPECT_FALSE(taped.send(7, false));
}

TEST(NowTape, ANewSizeStartsANewRecording)
{
    Taped taped;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(taped.send(i));
    ASSERT_TRUE(taped.send(3, false));
    // A copy of the shared pointer, so the closed encoder can still be made to give out its last
    // frame late.
    auto old = taped.codecs->encoders.front();
    ASSERT_TRUE(taped.tape->append(frame(640, 480), 4 / 30.0));
    EXPECT_TRUE(old->invalidated);
    EXPECT_FALSE(taped.tape->clip());
    old->completeFrames();
    EXPECT_EQ(taped.tape->stats().frames, 0);
    auto& now = taped.codecs->last();
    // 4/30 s is far short of the key interval; the frame is forced because nothing from the old
    // encoder can be used to decode it.
    EXPECT_TRUE(now.submitted.front().forceKey);
    now.deliver();
    ASSERT_TRUE(taped.tape->clip());
    EXPECT_EQ(taped.tape->clip()->count(), 1);
    EXPECT_EQ(taped.codecs->setups.back().width, 640);
}

TEST(NowTape, GivesNoClipUntilAKeyFrameCameOut)
{
    Taped taped;
    EXPECT_FALSE(taped.tape->clip());
    ASSERT_TRUE(taped.send(0, false));
    EXPECT_FALSE(taped.tape->clip());
    taped.codecs->last().deliver();
    ASSERT_TRUE(taped.tape->clip());
    taped.tape->clear();
    // A clear does not restart the key interval: frames 1 to 14 still count from frame 0, so none
    // is forced. They come out, but a clip has to begin with a key frame, so there is none until
    // frame 15.
    for (int i = 1; i < 15; ++i)
        ASSERT_TRUE(taped.send(i));
    EXPECT_FALSE(taped.tape->clip()) << "no key frame since the clear";
    ASSERT_TRUE(taped.send(15));
    const auto clip = taped.tape->clip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->count(), 1);
    EXPECT_EQ(clip->frameDuration(), 1 / 30.0);
    EXPECT_EQ(clip->width(), 1280);
}

TEST(NowTape, AResetKeepsItsCounts)
{
    Taped taped;
    ASSERT_TRUE(taped.send(0));
    for (int i = 1; i < 5; ++i)
        ASSERT_TRUE(taped.send(i, false));
    EXPECT_FALSE(taped.send(5, false));
    taped.codecs->last().deliver(-3);
    // The reset drops the recording and the encoder with its three waiting frames, while the
    // skipped count and the last failure live on.
    taped.tape->reset();
    EXPECT_TRUE(taped.codecs->encoders.front()->invalidated);
    EXPECT_FALSE(taped.tape->clip());
    ASSERT_TRUE(taped.send(6));
    EXPECT_EQ(taped.codecs->encoders.size(), 2U);
    EXPECT_TRUE(taped.codecs->last().submitted.front().forceKey);
    EXPECT_EQ(taped.tape->skipped(), 1);
    EXPECT_EQ(taped.tape->failure(), -3);
}

TEST(NowTape, AFrameThatDoesNotFitIsAFailedSetUp)
{
    Taped taped;
    // One more than a signed 32-bit integer can hold. The tape refuses such a size before asking
    // for an encoder, so no setup is recorded.
    const std::size_t huge = std::size_t{1} << 31;
    const std::pair<std::size_t, std::size_t> sizes[] = {{huge, 720}, {1280, huge}};
    for (const auto& [width, height] : sizes) {
        EXPECT_FALSE(taped.tape->append(frame(width, height), 0));
        EXPECT_EQ(taped.tape->failure(), NowTape::sizeDoesNotFit);
    }
    EXPECT_TRUE(taped.codecs->setups.empty());
    EXPECT_EQ(taped.tape->skipped(), 2);
    // A failed set-up is not final: the next frame tries again, and succeeds once the status is 0.
    // Each of the three failures counts as a skipped frame.
    taped.codecs->encoderStatus = -20;
    EXPECT_FALSE(taped.send(0));
    EXPECT_EQ(taped.tape->failure(), -20);
    taped.codecs->encoderStatus = 0;
    EXPECT_TRUE(taped.send(1));
    EXPECT_EQ(taped.tape->skipped(), 3);
}

TEST(NowTape, ClosesItsEncoderWhenItGoesAway)
{
    Taped taped;
    ASSERT_TRUE(taped.send(0));
    ASSERT_TRUE(taped.send(1, false));
    const auto encoder = taped.codecs->encoders.front();
    // This resets the shared pointer and so destroys the tape; it is not the tape's own reset.
    taped.tape.reset();
    EXPECT_TRUE(encoder->invalidated);
    // The frame still inside comes out to nobody.
    encoder->completeFrames();
    EXPECT_TRUE(encoder->waiting.empty());
}

TEST(NowClip, ReadsItsFrames)
{
    NowTapeRing ring{5};
    // Times 1.0, 1.1, 1.2 and 1.3, with only the first a key frame.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ring.append({1 + i * 0.1, i == 0, 10, nullptr}));
    const NowClip clip{ring, std::make_shared<NowFormat>(NowFormat{640, 480, {}}), 0.1};
    EXPECT_EQ(clip.count(), 4);
    // From the first frame's time to the last one's, without the 0.1 s for which the last is
    // shown.
    EXPECT_DOUBLE_EQ(clip.duration(), 0.3);
    EXPECT_DOUBLE_EQ(clip.offset(2), 0.2);
    // The argument is an offset from the clip's start, not a tape time. Offsets outside the clip
    // go to the nearest end, whereas a frame index outside it throws.
    EXPECT_EQ(clip.index(0.15), 1) << "halfway goes to the earlier frame";
    EXPECT_EQ(clip.index(-4), 0);
    EXPECT_EQ(clip.index(9), 3);
    for (const std::ptrdiff_t outside : {-1, 4}) {
        EXPECT_THROW((void)clip.time(outside), NowTapeError) << outside;
        EXPECT_THROW((void)clip.offset(outside), NowTapeError) << outside;
    }
    // An empty clip answers 0 even for the index of a frame, so its count must be checked before
    // that index is used.
    const NowClip empty{NowTapeRing{5}, clip.sharedFormat(), 0.1};
    EXPECT_EQ(empty.start(), 0);
    EXPECT_EQ(empty.end(), 0);
    EXPECT_EQ(empty.duration(), 0);
    EXPECT_EQ(empty.index(0.5), 0);
    EXPECT_THROW((void)empty.offset(0), NowTapeError);
}

} // namespace
} // namespace plivok
