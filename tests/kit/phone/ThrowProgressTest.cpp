#include "kit/phone/ThrowProgress.h"

#include <gtest/gtest.h>

#include <limits>

using namespace plivok;

TEST(ThrowProgress, WeighsDownloadsAndSendingAndNeverGoesBack)
{
    EXPECT_EQ(ThrowProgress(0).count(), 1);
    EXPECT_EQ(ThrowProgress(-3).count(), 1);

    ThrowProgress plain(2);
    EXPECT_DOUBLE_EQ(plain.send(0.5), 0.5);

    ThrowProgress mixed(2);
    EXPECT_DOUBLE_EQ(mixed.download(1, 0.4), 0.1); // half of item 1's download, of two items
    EXPECT_FALSE(mixed.isSending());
    EXPECT_DOUBLE_EQ(mixed.send(0.5), 0.6); // (1 + 0.5 × 0.4) ÷ 2
    EXPECT_TRUE(mixed.isSending());
    EXPECT_DOUBLE_EQ(mixed.send(0.2), 0.6);
    EXPECT_DOUBLE_EQ(mixed.download(1, 0.1), 0.6);
    EXPECT_DOUBLE_EQ(mixed.sending(), 0.5);
    EXPECT_DOUBLE_EQ(mixed.downloads().at(1), 0.4);
    EXPECT_DOUBLE_EQ(mixed.send(0.75), 0.875); // item 1 half sent: (1 + 0.5 × 0.5 + 0.5) ÷ 2
    EXPECT_DOUBLE_EQ(mixed.send(2), 1.0);
}

TEST(ThrowProgress, IgnoresItemsOutsideTheBatchAndNotANumber)
{
    ThrowProgress progress(2);
    progress.send(0.25);
    EXPECT_DOUBLE_EQ(progress.download(2, 1), 0.25);
    EXPECT_DOUBLE_EQ(progress.download(-1, 1), 0.25);
    EXPECT_TRUE(progress.downloads().empty());
    EXPECT_DOUBLE_EQ(progress.send(std::numeric_limits<double>::quiet_NaN()), 0.25);
    // Item 0 is half sent, so its download counts as done: (0.5 × 0.5 + 0.5) ÷ 2.
    EXPECT_DOUBLE_EQ(progress.download(0, std::numeric_limits<double>::quiet_NaN()), 0.375);
    EXPECT_EQ(progress.downloads().at(0), 0.0);
}

TEST(ThrowProgress, CountsALargeBatchItemByItem)
{
    ThrowProgress progress(1000000);
    progress.download(999999, 1);
    // 300 000 items sent, and the last one wholly downloaded but not yet sent: 300 000.5 of a million.
    EXPECT_NEAR(progress.send(0.3), 0.3000005, 1e-12);
}
