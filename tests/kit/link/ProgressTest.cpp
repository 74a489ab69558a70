/*
 * Checks how receiving progress is counted and when a transfer is refused for lack of disk space.
 * The tests drive a ReceiveTracker by hand through begin, add and finishItem, then read its
 * snapshot or hand it to PlivListener::checkSpace with an invented amount of free space. The
 * shortfall helper turns the refusal exception into a value, so a passed check is an empty
 * optional. The last test covers the Polish wording of such a shortfall.
 */
#include "kit/link/PlivListener.h"
#include "kit/link/ReceiveTracker.h"

#include <gtest/gtest.h>

#include <limits>

using namespace plivok;

namespace {

ItemHeader file(std::uint64_t size, std::optional<BatchPosition> batch = std::nullopt)
{
    return ItemHeader{"f", ItemKind::file, size, std::nullopt, batch};
}

ReceiveTracker tracker()
{
    return ReceiveTracker([] { return 0.0; });
}

std::optional<ReceiveShortfall> shortfall(const ReceiveTracker& at, std::optional<std::int64_t> free)
{
    try {
        PlivListener::checkSpace(at, ItemKind::file, free);
    } catch (const PlivListener::NoSpace& refused) {
        return refused.shortfall;
    }
    return std::nullopt;
}

constexpr std::int64_t reserve = PlivListener::reserve;

} // namespace

TEST(Progress, TrackerCountsBytesAndSteps)
{
    auto fresh = tracker();
    const auto empty = fresh.snapshot();
    EXPECT_EQ(empty.received, 0u);
    EXPECT_EQ(empty.total, 0u);
    EXPECT_EQ(empty.step(), 0);
    EXPECT_EQ(empty.secondsLeft, 0);
    EXPECT_EQ(empty.position(), 1);

    auto ten = tracker();
    const auto begun = ten.begin(file(10));
    EXPECT_EQ(begun.total, 10u);
    EXPECT_EQ(ten.lastStep(), 0);
    // An empty add reports nothing. The 25 bytes that follow, against 10 announced, raise the
    // total, so the fraction stops at 1 instead of reaching 2.5.
    EXPECT_FALSE(ten.add(0));
    const auto over = ten.add(25);
    ASSERT_TRUE(over);
    EXPECT_EQ(over->total, 25u); // more than announced: the total follows
    EXPECT_EQ(over->fraction(), 1.0);

    auto batch = tracker();
    (void)batch.begin(file(100, BatchPosition{0, 3, 300}));
    (void)batch.add(100);
    // A batch is measured against its 300 bytes, not the item's 100. A third gives step 66, which
    // fits 200 steps to the whole, rounded down from 66.67.
    const auto first = batch.finishItem();
    EXPECT_EQ(first.step(), 66);
    EXPECT_EQ(first.count, 3);

    auto huge = tracker();
    (void)huge.begin(file(std::numeric_limits<std::uint64_t>::max()));
    (void)huge.add(std::numeric_limits<std::uint64_t>::max());
    (void)huge.add(5);
    // The count stays at the maximum; plain unsigned addition would wrap to 4.
    EXPECT_EQ(huge.snapshot().received, std::numeric_limits<std::uint64_t>::max());

    ReceiveProgress past;
    past.done = 7;
    past.count = 5;
    EXPECT_EQ(past.position(), 5);
}

TEST(Progress, SpaceForTheRestOfTheBatch)
{
    auto single = tracker();
    (void)single.begin(file(1000));
    EXPECT_FALSE(shortfall(single, std::nullopt));
    // The reserve must stay free on top of the bytes still to come, and an exact fit is enough.
    // Unknown free space refuses nothing.
    EXPECT_FALSE(shortfall(single, reserve + 1000));
    EXPECT_EQ(shortfall(single, reserve + 999), (ReceiveShortfall{ItemKind::file, 1, 1000, reserve + 999}));

    auto nothing = tracker();
    (void)nothing.begin(file(0));
    EXPECT_FALSE(shortfall(nothing, reserve));
    auto one = tracker();
    (void)one.begin(file(1));
    EXPECT_TRUE(shortfall(one, reserve));

    // Three items of 30 MB together: the first must find room for all of them, the third for the rest.
    auto batch = tracker();
    (void)batch.begin(file(1'000'000, BatchPosition{0, 3, 30'000'000}));
    EXPECT_EQ(shortfall(batch, reserve + 29'999'999)->bytes, 30'000'000u);
    (void)batch.add(1'000'000);
    (void)batch.finishItem();
    (void)batch.begin(file(19'000'000, BatchPosition{1, 3, 30'000'000}));
    (void)batch.add(19'000'000);
    (void)batch.finishItem();
    (void)batch.begin(file(9'000'000, BatchPosition{2, 3, 30'000'000}));
    // Bytes already received need no room: 30,000,000 less 1,000,000 and 19,000,000 leaves
    // 10,000,000, though this item announces only 9,000,000.
    EXPECT_EQ(shortfall(batch, reserve + 1)->bytes, 10'000'000u);
    EXPECT_EQ(shortfall(batch, reserve + 1)->count, 1);

    auto five = tracker();
    (void)five.begin(file(10, BatchPosition{0, 5, 50}));
    (void)five.add(10);
    (void)five.finishItem();
    (void)five.begin(file(10, BatchPosition{1, 5, 50}));
    // One of five is finished, so four still need room, the current one included.
    EXPECT_EQ(shortfall(five, reserve)->count, 4);
}

TEST(Progress, ShortfallWords)
{
    const ReceiveShortfall one{ItemKind::video, 1, 2'100'000'000, 1'300'000'000};
    // A no-break space keeps the figure and its unit on one line.
    EXPECT_TRUE(one.text().contains(QChar(0x00A0)));
    EXPECT_FALSE(one.text().contains(u' ' + QString("GB")));
    const ReceiveShortfall negative{ItemKind::photo, 3, 5'000, -7};
    // Nothing is spelled out, as a word, never as a figure with a unit.
    const QString nothing = QString("wolne zero") + QChar(0x00A0) + QString("bajtów");
    EXPECT_TRUE(negative.text().endsWith(nothing)) << negative.text().toStdString();
    EXPECT_EQ((ReceiveShortfall{ItemKind::file, 1, 0, 0}.text()),
              QString("Plik zero") + QChar(0x00A0) + "bajtów, " + nothing);
    EXPECT_EQ(byteCountText(999), QString("999") + QChar(0x00A0) + "B");
}
