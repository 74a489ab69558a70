/*
 * Drives a `CapsuleStore` over real temporary folders and checks both what it returns and what it
 * leaves on disk. Most tests stage a file, hand it over with `keep`, and read the result back
 * through the store or straight from the folder. Some go behind the store's back and write a
 * record or a folder by hand, to see what it makes of them. Times are plain numbers passed in by
 * the test, so nothing here waits on a clock.
 */
#include "capsules/CapsuleStore.h"

#include "base/PrivateFile.h"
#include "tests/capsules/CapsuleFixtures.h"

#include <gtest/gtest.h>

using namespace plivok;
using test::header;
using test::staged;
using test::term;

namespace {

// Turns one `keep` into a value to compare: the case of the refusal, or nullopt when the item was
// taken. Any other exception passes through and fails the test. An accepted item stays in the
// store, so a later call in the same test meets it.
std::optional<CapsuleStoreError::Case> refusal(CapsuleStore& store, const CapsuleTerm& term)
{
    try {
        store.keep(staged("x"), header("a.jpg"), term, UnixTime{100});
    } catch (const CapsuleStoreError& error) {
        return error.which();
    }
    return std::nullopt;
}

// An absence of 300 s that ends at `at`: `returnedAt(500)` locks at 200 and unlocks at 500.
CapsuleBreaks returnedAt(double at)
{
    CapsuleBreaks breaks;
    breaks.lock(UnixTime{at - 300});
    breaks.unlock(UnixTime{at});
    return breaks;
}

} // namespace

TEST(CapsuleStore, RefusesIdsThatCouldNameAnythingElse)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root / "Kapsuly");
    // An id becomes the name of a folder, so separators, dots, spaces and letters such as "ą" are
    // refused. The last one is 65 letters long, one over the limit; the 64 letters further down
    // are accepted.
    const QString ids[] = {"", "a/b", "../x", "a.b", "a b", "ą", QString(65, u'a')};
    for (const auto& id : ids) {
        EXPECT_EQ(refusal(store, term(id, 0, 1, 50)), CapsuleStoreError::Case::badTerm) << id.toStdString();
        EXPECT_FALSE(store.openNow(id));
        store.remove(id);
    }
    EXPECT_FALSE(std::filesystem::exists(root / "Kapsuly")) << "nothing was made for any of them";
    // The id "../x", joined to the store's folder, would lead here.
    EXPECT_FALSE(std::filesystem::exists(root / "x"));
    EXPECT_EQ(refusal(store, term(QString(64, u'a'), 0, 1, 50)), std::nullopt);
    EXPECT_EQ(refusal(store, term("A-b_9", 0, 1, 50)), std::nullopt);
}

TEST(CapsuleStore, ItemsInAnyOrderMakeOneCompleteCapsuleThatSurvivesARestart)
{
    const auto root = test::freshFolder();
    {
        CapsuleStore store(root);
        // Index 2 comes first, at 102, and index 0 second, at 100. The arrival checked below can
        // therefore only be that of the item received first, not the lowest time or the lowest
        // index.
        for (const int index : {2, 0}) {
            const auto record = store.keep(staged(std::to_string(index)), header(QString("%1.jpg").arg(index)),
                                           term("kap", index, 3, 50), UnixTime{100.0 + index});
            EXPECT_FALSE(record.isComplete());
        }
    }
    // The first store is gone by now, so this one can know the two earlier items only from the
    // disk.
    CapsuleStore store(root);
    const auto record = store.keep(staged("1"), header("1.jpg"), term("kap", 1, 3, 50), UnixTime{500});
    EXPECT_TRUE(record.isComplete());
    EXPECT_EQ(record.arrived, UnixTime{102}) << "the first item's arrival";
    std::vector<QString> paths;
    for (const auto& file : record.files)
        paths.push_back(file.path);
    // The files are ordered by index, although they came as 2, 0, 1.
    EXPECT_EQ(paths, (std::vector<QString>{"0/0.jpg", "1/1.jpg", "2/2.jpg"}));
    const auto items = store.items(record);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(test::contentOf(items[2].second), "2");
    EXPECT_EQ(store.list(), std::vector{record});
}

TEST(CapsuleStore, WritesTheRecordWithSortedKeys)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    store.keep(staged("x"), header("a.jpg", 1), term("kap", 0, 2, 50), UnixTime{100.5});
    // Compares the exact bytes, so a change of key order, spacing or number format fails here. The
    // whole number 50 is written without a fraction, while 100.5 keeps its own. The record is
    // written with the first item already, when one of the two files is there.
    EXPECT_EQ(PrivateFile::read(root / "kap" / "kapsula.json"),
              QByteArray(R"({"arrived":100.5,"at":50,"count":2,"files":[{"header":{"kind":"photo","name":"a.jpg",)"
                         R"("size":1},"index":0,"path":"0/a.jpg"}],"id":"kap","sit":false})"));
}

TEST(CapsuleStore, TermsThatDisagreeWithTheStoredCapsuleAreRefused)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    store.keep(staged("x"), header("a.jpg"), term("kap", 0, 3, 50), UnixTime{100});
    // Each call differs from the stored term in one way: another count, no time, another time, or
    // a sit in place of the time. Index 1 is still free, so a wrongly accepted item would show as
    // a second file in the last check.
    EXPECT_EQ(refusal(store, term("kap", 1, 2, 50)), CapsuleStoreError::Case::mismatch);
    EXPECT_EQ(refusal(store, term("kap", 1, 3)), CapsuleStoreError::Case::mismatch);
    EXPECT_EQ(refusal(store, term("kap", 1, 3, 60)), CapsuleStoreError::Case::mismatch);
    EXPECT_EQ(refusal(store, term("kap", 1, 3, {}, true)), CapsuleStoreError::Case::mismatch);
    EXPECT_EQ(store.list().front().files.size(), 1u) << "nothing changed on disk";
}

TEST(CapsuleStore, AReleasedCapsuleStillTakesItsRemainingItems)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    store.keep(staged("x"), header("a.jpg"), term("kap", 0, 2, {}, true), UnixTime{100});
    // Opening now rewrites the stored term to time 1 without the sit, as the end of the test
    // shows. The item still to come carries the old term and no longer equals the stored one, yet
    // it has to be taken or the capsule would never be complete. A different count is refused even
    // then.
    ASSERT_TRUE(store.openNow("kap"));
    EXPECT_TRUE(store.due(UnixTime{200}, true, {}).empty()) << "incomplete";
    EXPECT_EQ(refusal(store, term("kap", 1, 3, {}, true)), CapsuleStoreError::Case::mismatch);
    EXPECT_EQ(refusal(store, term("kap", 1, 2, {}, true)), std::nullopt);
    const auto due = store.due(UnixTime{200}, true, {});
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due.front().at, 1.0);
    EXPECT_FALSE(due.front().sit);
}

TEST(CapsuleStore, AnItemSentAgainReplacesTheOldOneOnlyOnceItIsInPlace)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    store.keep(staged("old"), header("a.jpg"), term("kap", 1, 2, 50), UnixTime{100});

    // The folder exists but the file was never made, so the term is fine and the move is what
    // fails.
    const auto missing = test::freshFolder("staging") / "gone.jpg";
    EXPECT_ANY_THROW(store.keep(missing, header("b.jpg"), term("kap", 1, 2, 50), UnixTime{101}));
    EXPECT_EQ(test::contentOf(root / "kap" / "1" / "a.jpg"), "old") << "a failed move loses nothing";
    EXPECT_EQ(store.list().front().files.front().path, "1/a.jpg");

    const auto record = store.keep(staged("new"), header("b.jpg"), term("kap", 1, 2, 50), UnixTime{102});
    ASSERT_EQ(record.files.size(), 1u);
    EXPECT_EQ(record.files.front().path, "1/b.jpg");
    EXPECT_EQ(test::contentOf(root / "kap" / "1" / "b.jpg"), "new");
    EXPECT_FALSE(std::filesystem::exists(root / "kap" / "1" / "a.jpg"));
    // The old and the new file now share one path. A store that removed the old file after the
    // move would delete the item it had just taken.
    store.keep(staged("newer"), header("b.jpg"), term("kap", 1, 2, 50), UnixTime{103});
    EXPECT_EQ(test::contentOf(root / "kap" / "1" / "b.jpg"), "newer");
}

TEST(CapsuleStore, ARecordThatCannotBeReadNowIsNeverWrittenOver)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    std::filesystem::create_directories(root / "kap");
    // A process's memory file is a plain file whose first read fails, even for root.
    std::filesystem::create_symlink("/proc/self/mem", root / "kap" / "kapsula.json");
    const auto item = staged("1");
    // A record that fails to read must not pass for one that does not exist yet, or `keep` would
    // start a new record in its place and lose what the old one listed.
    EXPECT_THROW(store.keep(item, header("1.jpg"), term("kap", 1, 3, 50), UnixTime{100}),
                 std::filesystem::filesystem_error);
    ASSERT_TRUE(std::filesystem::is_symlink(root / "kap" / "kapsula.json"));
    // Still a link to the same target, so the record was not swapped for a fresh file either.
    EXPECT_EQ(std::filesystem::read_symlink(root / "kap" / "kapsula.json"), "/proc/self/mem");
    EXPECT_TRUE(std::filesystem::exists(item)) << "the item stays where it was";
}

TEST(CapsuleStore, NamesStayInsideTheItemFolderAndStagingGoesWhenEmpty)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root / "store");
    const auto alone = staged("x");
    // The name in the header is the sender's. Its folders and the leading dot are dropped, so
    // "../../.profile" is stored as "profile" under the item's index.
    const auto record = store.keep(alone, header("../../.profile"), term("kap", 0, 2, 50), UnixTime{100});
    EXPECT_EQ(record.files.front().path, "0/profile");
    EXPECT_TRUE(std::filesystem::exists(root / "store" / "kap" / "0" / "profile"));
    // The item was the last thing in its staging folder, so the folder went with it. Below, a
    // second file keeps the folder in place.
    EXPECT_FALSE(std::filesystem::exists(alone.parent_path()));

    const auto shared = staged("y");
    std::ofstream(shared.parent_path() / "other") << "stays";
    store.keep(shared, header("b.jpg"), term("kap", 1, 2, 50), UnixTime{100});
    EXPECT_TRUE(std::filesystem::exists(shared.parent_path() / "other"));
}

TEST(CapsuleStore, ARecordNamingAnythingOutsideItsFolderIsSkippedAndTold)
{
    // Each row spoils one field of a record that was valid. Paths are relative to the capsule's
    // folder, so "../../outside.txt" from store/kap is the file written below. The path
    // "0/../../outside.txt" starts with the right index and still climbs out, so looking at the
    // beginning alone would not catch it.
    const std::pair<const char*, std::function<void(CapsuleRecord&)>> rows[] = {
        {"another capsule's id", [](CapsuleRecord& r) { r.id = "inna"; }},
        {"a path up and out", [](CapsuleRecord& r) { r.files[0].path = "../../outside.txt"; }},
        {"a path up from its index", [](CapsuleRecord& r) { r.files[0].path = "0/../../outside.txt"; }},
        {"an absolute path", [](CapsuleRecord& r) { r.files[0].path = "/etc/passwd"; }},
        {"the capsule's own folder", [](CapsuleRecord& r) { r.files[0].path = "0/.."; }},
        {"no name", [](CapsuleRecord& r) { r.files[0].path = "0/"; }},
        {"another index's folder", [](CapsuleRecord& r) { r.files[0].path = "1/a.jpg"; }},
    };
    for (const auto& [name, spoil] : rows) {
        const auto root = test::freshFolder();
        std::ofstream(root / "outside.txt") << "not the store's";
        CapsuleStore store(root / "store");
        std::vector<QString> refused;
        store.onRefused = [&](const QString& folder, const QString&) { refused.push_back(folder); };
        CapsuleRecord record = store.keep(staged("x"), header("a.jpg"), term("kap", 0, 1, 50), UnixTime{100});
        // The real item stays at 0/a.jpg, so the record is the only thing wrong with the capsule.
        spoil(record);
        PrivateFile::write(Json::encode(record), root / "store" / "kap" / "kapsula.json");

        EXPECT_TRUE(store.list().empty()) << name;
        EXPECT_TRUE(store.due(UnixTime{1000}, true, {}).empty()) << name;
        EXPECT_FALSE(store.nextOpening()) << name;
        EXPECT_FALSE(store.openNow("kap")) << name;
        EXPECT_FALSE(refused.empty()) << name;
        // Several of the calls above may report the same record, so the number of reports is left
        // open. The name told is the folder's, not the record's: the first row writes "inna" and
        // still expects "kap".
        EXPECT_TRUE(std::ranges::all_of(refused, [](const QString& folder) { return folder == "kap"; })) << name;
        EXPECT_EQ(test::contentOf(root / "outside.txt"), "not the store's") << name;
    }
}

TEST(CapsuleStore, ARecordThatDoesNotReadIsSkippedAndTold)
{
    namespace fs = std::filesystem;
    const std::pair<const char*, std::function<void(const fs::path&)>> rows[] = {
        {"not a record", [](const fs::path& file) { std::ofstream(file) << "{\"id\":"; }},
        // A process's memory file is a plain file whose first read fails, even for root.
        {"cannot be read now", [](const fs::path& file) { fs::create_symlink("/proc/self/mem", file); }},
    };
    for (const auto& [name, spoil] : rows) {
        const auto root = test::freshFolder();
        CapsuleStore store(root);
        std::vector<QString> refused;
        store.onRefused = [&](const QString& folder, const QString&) { refused.push_back(folder); };
        // One sound capsule sits beside the bad one, to show that a bad record does not end the
        // listing.
        store.keep(staged("x"), header("a.jpg"), term("good", 0, 1, 50), UnixTime{100});
        fs::create_directories(root / "kap");
        spoil(root / "kap" / "kapsula.json");
        // A folder that holds no record yet is no fault.
        fs::create_directories(root / "empty");

        const auto listed = store.list();
        ASSERT_EQ(listed.size(), 1u) << name;
        EXPECT_EQ(listed[0].id, "good") << name;
        // One listing gives exactly one report, so neither the sound capsule nor the folder
        // without a record was told.
        EXPECT_EQ(refused, std::vector<QString>{"kap"}) << name;
    }
}

TEST(CapsuleStore, DueFollowsPresenceTimeAndReturns)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    // "timed" opens at 1000, "sit" waits for a return although it also has a time, and "part"
    // lacks one of its two items, so it is due in none of the rows.
    store.keep(staged("x"), header("a"), term("timed", 0, 1, 1000), UnixTime{100});
    store.keep(staged("x"), header("a"), term("sit", 0, 1, 5, true), UnixTime{100});
    store.keep(staged("x"), header("a"), term("part", 0, 2, 10), UnixTime{100});
    struct Case {
        double now;
        bool present;
        CapsuleBreaks breaks;
        std::vector<QString> due;
    };
    // The first row is late enough for "timed", but nobody is present. At 999 it is one second
    // early, at 1000 it is due. All capsules arrived at 100: a return at 100 is not after the
    // arrival and leaves "sit" waiting, one at 100.5 releases it. In the last row, at 50, "sit"
    // goes without "timed".
    const Case cases[] = {
        {2000, false, returnedAt(500), {}},
        {999, true, {}, {}},
        {1000, true, {}, {"timed"}},
        {1000, true, returnedAt(100), {"timed"}},
        {1000, true, returnedAt(100.5), {"sit", "timed"}},
        {50, true, returnedAt(100.5), {"sit"}},
    };
    for (const auto& [now, present, breaks, expected] : cases) {
        std::vector<QString> due;
        for (const auto& record : store.due(UnixTime{now}, present, breaks))
            due.push_back(record.id);
        EXPECT_EQ(due, expected) << now;
    }
    // The 5 is the time of "sit", although the second row above shows that passing it does not
    // make that capsule due.
    EXPECT_EQ(store.nextOpening(), UnixTime{5}) << "complete capsules only";
}

TEST(CapsuleStore, ListsTimedCapsulesFirstThenByArrival)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    // Kept in a mixed order on purpose. "fifty" arrived last and still comes first, because timed
    // capsules go by their time; the two without a time follow by arrival, 200 before 300.
    store.keep(staged("x"), header("a"), term("late", 0, 1, {}, true), UnixTime{300});
    store.keep(staged("x"), header("a"), term("hundred", 0, 1, 100), UnixTime{100});
    store.keep(staged("x"), header("a"), term("early", 0, 1, {}, true), UnixTime{200});
    store.keep(staged("x"), header("a"), term("fifty", 0, 1, 50), UnixTime{400});
    std::filesystem::create_directories(root / "broken");
    // Neither this record, which lists no files, nor the folder below, whose name is no valid id,
    // may appear in the list.
    std::ofstream(root / "broken" / "kapsula.json") << R"({"arrived":1,"count":1,"files":[],"id":"broken"})";
    std::filesystem::create_directories(root / "bad.id");
    std::vector<QString> order;
    for (const auto& record : store.list())
        order.push_back(record.id);
    EXPECT_EQ(order, (std::vector<QString>{"fifty", "hundred", "early", "late"}));
}

TEST(CapsuleStore, CleanUpTakesOnlyOldIncompleteCapsules)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    store.keep(staged("x"), header("a"), term("older", 0, 2, 50), UnixTime{0});
    store.keep(staged("x"), header("a"), term("exactly", 0, 2, 50), UnixTime{1});
    store.keep(staged("x"), header("a"), term("complete", 0, 1, 50), UnixTime{0});
    // At 86,401 "older" has waited 86,401 s, one more than the limit, and goes. "exactly" has
    // waited 86,400 s, the limit itself, and stays. "complete" is as old as the first, but has all
    // its items.
    store.cleanUp(UnixTime{86'401}, 86'400);
    std::vector<QString> left;
    for (const auto& record : store.list())
        left.push_back(record.id);
    // Both have the time 50, and "complete" arrived first.
    EXPECT_EQ(left, (std::vector<QString>{"complete", "exactly"}));
    EXPECT_FALSE(std::filesystem::exists(root / "older"));
}

TEST(CapsuleStore, ForgettingLandedItemsLeavesTheRestWhole)
{
    const auto root = test::freshFolder();
    CapsuleStore store(root);
    for (const int index : {0, 1, 2})
        store.keep(staged("x"), header(QString("%1").arg(index)), term("kap", index, 3, 50), UnixTime{1});
    store.forget("kap", {0, 2});
    const auto records = store.list();
    ASSERT_EQ(records.size(), 1u);
    // One file of three is left, and the capsule must still count as complete: as an incomplete
    // one it would never be due again and the clean-up would take it.
    EXPECT_TRUE(records.front().isComplete());
    EXPECT_EQ(records.front().files.size(), 1u);
    // The remaining item keeps its index and is not renumbered.
    EXPECT_EQ(records.front().files.front().index, 1);
    EXPECT_FALSE(std::filesystem::exists(root / "kap" / "0"));
    // Forgetting the last item takes the capsule's whole folder.
    store.forget("kap", {1});
    EXPECT_FALSE(std::filesystem::exists(root / "kap"));
}
