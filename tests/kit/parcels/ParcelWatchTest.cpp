/*
 * Feeds ParcelWatch made-up upload statuses and fetch counts and checks the IncomingParcel that
 * snapshot() returns: total, the upload's share of the bar, fraction and seconds left. The clock
 * is a lambda; tests that measure a rate let it read a local variable, which they move on before
 * each report, so nothing sleeps. The last tests take IncomingParcel and IncomingParcels alone:
 * the limits of fraction(), and how the list treats progress reports and endings.
 */
#include "kit/parcels/ParcelWatch.h"

#include <gtest/gtest.h>

namespace plivok {
namespace {

ShareMeta metaOf(const std::vector<std::pair<ItemKind, std::int64_t>>& items)
{
    std::vector<ShareMeta::Item> list;
    for (const auto& [kind, size] : items)
        list.push_back({QStringLiteral("f"), QStringLiteral("x/y"), size, kind});
    return ShareMeta::make(std::move(list));
}

// Object 0 is put first, fully received; the given pairs follow from index 1, where the parcel's
// items begin.
ShareStatus statusOf(const std::vector<std::pair<std::int64_t, std::int64_t>>& objects)
{
    ShareStatus status;
    status.objects.push_back({100, 100});
    for (const auto& [size, received] : objects)
        status.objects.push_back({size, received});
    return status;
}

TEST(ParcelWatch, StartsFromTheDeclaredSizes)
{
    double now = 0;
    ParcelWatch watch{"d", "k", metaOf({{ItemKind::photo, 1'000'000}}), false, std::nullopt, [&] { return now; }};
    const IncomingParcel first = watch.snapshot();
    // 1,000,000 bytes make 16 begun blocks of 65,536, and 16 more bytes for each give 1,000,256.
    // The 65,552 and 10,002,448 in later tests fit the same sum.
    EXPECT_EQ(first.total, 1'000'256);
    EXPECT_DOUBLE_EQ(first.uploadShare, 0.8);
    EXPECT_FALSE(first.secondsLeft);
    EXPECT_DOUBLE_EQ(first.fraction(), 0);
}

TEST(ParcelWatch, MapsKindsBySize)
{
    ParcelWatch watch{"d",
                      "k",
                      metaOf({{ItemKind::text, 4'194'304},
                              {ItemKind::text, 4'194'305},
                              {ItemKind::ask, 4'097},
                              {ItemKind::hold, 1},
                              {ItemKind::video, -5}}),
                      false,
                      std::nullopt,
                      [] { return 0.0; }};
    const auto items = watch.snapshot().items;
    ASSERT_EQ(items.size(), 5u);
    // Text of 4,194,304 bytes stays text, and one byte more makes it a file. The negative size at
    // the end counts as 0.
    EXPECT_EQ(items[0].kind, ItemKind::text);
    EXPECT_EQ(items[1].kind, ItemKind::file);
    EXPECT_EQ(items[2].kind, ItemKind::file);
    EXPECT_EQ(items[3].kind, ItemKind::file);
    EXPECT_EQ(items[4].size, 0);
}

TEST(ParcelWatch, AParcelAlreadyUploadedIsAllDownload)
{
    double now = 0;
    ParcelWatch watch{"d", "k", metaOf({{ItemKind::file, 65'536}}), false, std::nullopt, [&] { return now; }};
    watch.noteStatus(statusOf({{65'552, 65'552}}));
    for (int i = 1; i <= 4; ++i) {
        now = i;
        // Reports are running totals, not steps: the last one, 40,000, is what fraction() sees,
        // about 0.61 of 65,552. At 10,000 bytes a second the remaining 25,552 take about 2.6
        // seconds.
        watch.noteFetched(1, std::int64_t{10'000} * i);
    }
    const IncomingParcel seen = watch.snapshot();
    EXPECT_DOUBLE_EQ(seen.uploadShare, 0);
    EXPECT_DOUBLE_EQ(seen.fraction(), 40'000.0 / 65'552);
    ASSERT_TRUE(seen.secondsLeft);
    EXPECT_NEAR(*seen.secondsLeft, 25'552.0 / 10'000, 0.2);
}

TEST(ParcelWatch, SplitsTheBarByTheTwoRates)
{
    // The upload below runs at 100,000 bytes a second. An earlier rate equal to that splits the
    // bar in halves; with none given the share is 0.8.
    const std::pair<std::optional<double>, double> cases[] = {{std::nullopt, 0.8}, {100'000.0, 0.5}};
    for (const auto& [earlier, share] : cases) {
        double now = 0;
        ParcelWatch watch{"d", "k", metaOf({{ItemKind::file, 10'000'000}}), false, earlier, [&] { return now; }};
        for (int i = 0; i <= 4; ++i) {
            now = i;
            watch.noteStatus(statusOf({{10'002'448, 100'000 * i}}));
        }
        const IncomingParcel seen = watch.snapshot();
        EXPECT_NEAR(seen.uploadShare, share, 1e-6) << earlier.value_or(0);
        EXPECT_TRUE(seen.secondsLeft);
    }
}

TEST(ParcelWatch, AStalledUploadGivesNoEstimate)
{
    double now = 0;
    ParcelWatch watch{"d", "k", metaOf({{ItemKind::file, 1'000'000}}), false, std::nullopt, [&] { return now; }};
    for (int i = 0; i <= 4; ++i) {
        now = i;
        watch.noteStatus(statusOf({{1'000'256, 5000}}));
    }
    EXPECT_FALSE(watch.snapshot().secondsLeft);
}

TEST(ParcelWatch, IgnoresObjectsOutsideTheParcel)
{
    ParcelWatch watch{"d", "k", metaOf({{ItemKind::file, 100}}), false, std::nullopt, [] { return 0.0; }};
    const IncomingParcel before = watch.snapshot();
    // The parcel has one item, at index 1, so these two reports fall just below and just above it.
    watch.noteFetched(0, 50);
    watch.noteFetched(2, 50);
    EXPECT_EQ(watch.snapshot(), before);
}

TEST(IncomingParcel, FractionStaysWithinItsRange)
{
    IncomingParcel parcel;
    // A new parcel has a total of 0, which must give 0 and not a division by zero.
    EXPECT_DOUBLE_EQ(parcel.fraction(), 0);
    parcel.total = 100;
    parcel.downloaded = 500;
    parcel.uploaded = 500;
    parcel.uploadShare = 3;
    EXPECT_DOUBLE_EQ(parcel.fraction(), 1);
}

TEST(IncomingParcels, LateReportsOfEndedParcelsStayOut)
{
    IncomingParcels list;
    IncomingParcel a;
    a.id = "a";
    list.apply(IncomingParcelEvent::progressOf(a));
    a.downloaded = 5;
    list.apply(IncomingParcelEvent::progressOf(a));
    ASSERT_EQ(list.parcels.size(), 1u);
    EXPECT_EQ(list.parcels[0].downloaded, 5);

    list.apply(IncomingParcelEvent::endOf("a"));
    // The ending removed the parcel but kept its id, so this later report is dropped instead of
    // bringing it back.
    list.apply(IncomingParcelEvent::progressOf(a));
    EXPECT_TRUE(list.isEmpty());

    // Ids 0 to 63 fill the 64 places and push out "a", the oldest.
    for (int i = 0; i < 64; ++i)
        list.apply(IncomingParcelEvent::endOf(QString::number(i)));
    EXPECT_EQ(list.ended.size(), 64u);
    list.apply(IncomingParcelEvent::progressOf(a));
    EXPECT_EQ(list.parcels.size(), 1u) << "after 64 more endings the first is forgotten";
    list.clear();
    EXPECT_TRUE(list.isEmpty());
    // Clearing empties the parcels but keeps the ended ids, so their late reports stay out
    // afterwards too.
    EXPECT_EQ(list.ended.size(), 64u);
}

} // namespace
} // namespace plivok
