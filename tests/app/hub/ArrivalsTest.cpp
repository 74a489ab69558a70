/*
 * Checks how received items become files in the user's folders and how the list of arrivals is
 * kept on disk. The filing tests put files in a staging folder, let `ArrivalFiler` move them and
 * then look at the resulting names, contents and leftovers, including name clashes, unwritable
 * folders and parcels that fail halfway. The inbox tests add arrivals, wait for `flushed` and read
 * the result back, either as raw JSON or through a second `Inbox` on the same path. Each test
 * works in a fresh folder of its own.
 */
#include "app/hub/ArrivalFiler.h"
#include "app/hub/Inbox.h"
#include "base/PrivateFile.h"
#include "platform/Settings.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

// Each file gets a folder named by a new UUID, so files of one name can be staged side by side.
// The mode set at the end, 0710, is one that no ordinary saved file has, so a filer that kept it
// would be noticed.
fs::path staged(const fs::path& staging, const std::string& name, const QByteArray& content)
{
    const auto folder = staging / QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    fs::create_directories(folder);
    QFile out(QString::fromStdString((folder / name).string()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    fs::permissions(folder / name, fs::perms::owner_all | fs::perms::group_exec);
    return folder / name;
}

// The kind is photo whatever the name says; the callers below also use it for PDF and text names.
ReceivedItem fileItem(const fs::path& file, QString name)
{
    ReceivedItem item;
    item.header.name = std::move(name);
    item.header.kind = ItemKind::photo;
    item.file = file;
    return item;
}

// The value comes back without a terminating zero, so its length is taken from the returned size.
// A missing attribute, or one longer than the buffer, gives an empty string.
std::string attribute(const fs::path& file, const char* name)
{
    char value[256];
    const auto size = ::getxattr(file.c_str(), name, value, sizeof value);
    return size < 0 ? std::string{} : std::string(value, std::size_t(size));
}

// A fixed time keeps the results independent of the clock.
const WallTime now{std::chrono::seconds{1'800'000'000}};

} // namespace

TEST(ArrivalFiler, SameNamesLandSideBySideMarkedAndNotExecutable)
{
    // The umask belongs to the whole process, so the old one is put back at the end. With 022 an
    // ordinary new file gets 0666 less 0022, that is 0644, the mode expected below.
    const mode_t umask = ::umask(022);
    const auto root = test::freshFolder("filer");
    const auto downloads = root / "Downloads";
    const auto first = ArrivalFiler::file(fileItem(staged(root / "staging", "a.jpg", "1"), "a.jpg"), downloads,
                                          root / "Odebrane", now);
    const auto second = ArrivalFiler::file(fileItem(staged(root / "staging", "a.jpg", "2"), "a.jpg"), downloads,
                                           root / "Odebrane", now);
    EXPECT_EQ(*first.url, downloads / "a.jpg");
    EXPECT_EQ(*second.url, downloads / "a 2.jpg");
    // The arrival carries the name that the file was given, not the one it was sent under.
    EXPECT_EQ(second.name, u"a 2.jpg");
    EXPECT_EQ(*PrivateFile::read(*first.url), "1");
    EXPECT_EQ(attribute(*first.url, "user.xdg.publisher"), "Plivok");
    // As a file its owner saved under that umask, whatever mode the road that brought it gave it.
    EXPECT_EQ(fs::status(*first.url).permissions(), fs::perms(0644));
    EXPECT_TRUE(fs::is_empty(root / "staging")); // the per-item folders went with their files
    ::umask(umask);
}

TEST(ArrivalFiler, ManyArrivalsRacingForOneNameNeverOverwrite)
{
    const auto root = test::freshFolder("race");
    std::vector<fs::path> files;
    // Every file holds its own number, 0 to 15, so a lost one can be told from the contents.
    for (int i = 0; i < 16; ++i)
        files.push_back(staged(root / "staging", "x.txt", QByteArray::number(i)));
    std::vector<std::thread> threads;
    // Sized before the threads start: each writes only to its own element, and the vector never
    // reallocates under them.
    std::vector<Arrival> arrivals(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        threads.emplace_back([&, i] {
            arrivals[i] = ArrivalFiler::file(fileItem(files[i], "x.txt"), root / "Downloads", root / "Odebrane", now);
        });
    for (auto& thread : threads)
        thread.join();
    // A set drops duplicates. If one arrival had overwritten another, two URLs would lead to the
    // same content and fewer than 16 would remain.
    std::set<QByteArray> contents;
    for (const auto& arrival : arrivals)
        contents.insert(*PrivateFile::read(*arrival.url));
    EXPECT_EQ(contents.size(), files.size());
}

TEST(ArrivalFiler, UnwritableDownloadsFallsBackAndThenStays)
{
    const auto root = test::freshFolder("fallback");
    // A file where the folder should be: refused even to a superuser.
    PrivateFile::write("", root / "Downloads");
    const auto landed = ArrivalFiler::file(fileItem(staged(root / "staging", "b.pdf", "b"), "b.pdf"),
                                           root / "Downloads", root / "Odebrane", now);
    EXPECT_EQ(*landed.url, root / "Odebrane" / "b.pdf");
    EXPECT_TRUE(landed.isOutside(root / "Downloads"));

    // Now both destinations are plain files, so neither can take the arrival. It keeps its staged
    // path and its name instead of being lost or raising an error.
    PrivateFile::write("", root / "Odebrane2");
    const auto file = staged(root / "staging", "c.pdf", "c");
    const auto stayed = ArrivalFiler::file(fileItem(file, "c.pdf"), root / "Downloads", root / "Odebrane2", now);
    EXPECT_EQ(*stayed.url, file);
    EXPECT_EQ(stayed.name, u"c.pdf");
}

TEST(ArrivalFiler, ATextStaysInline)
{
    // A text item with no text in it. Neither folder exists, and the call must still succeed,
    // since a text has nothing to move.
    ReceivedItem empty;
    empty.header.kind = ItemKind::text;
    const auto arrival = ArrivalFiler::file(empty, "/nonexistent", "/nonexistent", now);
    EXPECT_EQ(arrival.kind, ItemKind::text);
    EXPECT_EQ(arrival.text, QString());
    EXPECT_FALSE(arrival.url);
}

TEST(ArrivalFiler, AParcelThatFailsMidwayPutsEveryFileBack)
{
    const auto root = test::freshFolder("parcel");
    const auto one = staged(root / "incoming", "one.jpg", "1");
    const auto two = staged(root / "incoming", "two.jpg", "2");
    // The first two files exist and the third was never staged, so filing fails after there are
    // files that could have been moved.
    const std::vector<ReceivedParcel::Item> items = {
        {one, QStringLiteral("one.jpg"), ItemKind::photo, 1},
        {two, QStringLiteral("two.jpg"), ItemKind::photo, 1},
        {root / "incoming" / "gone.jpg", QStringLiteral("gone.jpg"), ItemKind::photo, 1},
    };
    EXPECT_THROW((void)ArrivalFiler::file(items, root / "Downloads", now), FilingError);
    EXPECT_TRUE(fs::exists(one));
    EXPECT_TRUE(fs::exists(two));
    // `is_empty` throws for a missing path, so this also needs the destination folder to have been
    // created.
    EXPECT_TRUE(fs::is_empty(root / "Downloads"));

    // So the second try, elsewhere, has everything to move.
    const std::vector<ReceivedParcel::Item> whole(items.begin(), items.begin() + 2);
    const auto arrivals = ArrivalFiler::file(whole, root / "Odebrane", now);
    ASSERT_EQ(arrivals.size(), 2U);
    EXPECT_EQ(*PrivateFile::read(*arrivals[1].url), "2");
}

TEST(ArrivalFiler, ParcelNamesAreMadeSafe)
{
    const auto root = test::freshFolder("names");
    const auto file = staged(root / "incoming", "blob", "x");
    // The name comes from the sender and tries both to climb out of the folder and to become a
    // hidden file. The checks below cover each separately.
    const std::vector<ReceivedParcel::Item> items = {{file, QStringLiteral("../../.bashrc"), ItemKind::file, 1}};
    const auto arrivals = ArrivalFiler::file(items, root / "Downloads", now);
    EXPECT_EQ(arrivals[0].url->parent_path(), root / "Downloads");
    EXPECT_FALSE(arrivals[0].name.startsWith(u'.'));
}

// Filed again after an interruption, a file that is already there byte for byte is not filed twice;
// anything else, and every ordinary filing, gets a place of its own.
TEST(ArrivalFiler, FilingAgainTakesWhatIsAlreadyThere)
{
    // `again` marks a repeated filing, `there` is what the folder holds beforehand, `lands` is the
    // expected name and `files` the expected number of files afterwards. The staged file always
    // asks for "a.txt" and contains "same".
    struct Case {
        bool again;
        std::vector<std::pair<std::string, QByteArray>> there;
        std::string lands;
        std::size_t files;
    };
    // In the third case "a.txt" differs, so the search goes on to "a 2.txt", finds the same bytes
    // and takes that file, leaving two. In the fifth, "samer" merely begins with the staged bytes,
    // so it counts as different and a second file is made.
    const Case cases[] = {
        {false, {{"a.txt", "same"}}, "a 2.txt", 2},
        {true, {{"a.txt", "same"}}, "a.txt", 1},
        {true, {{"a.txt", "other"}, {"a 2.txt", "same"}}, "a 2.txt", 2},
        {true, {{"a.txt", "other"}}, "a 2.txt", 2},
        {true, {{"a.txt", "samer"}}, "a 2.txt", 2},
        {true, {}, "a.txt", 1},
    };
    for (const auto& [again, there, lands, files] : cases) {
        const auto root = test::freshFolder("again");
        fs::create_directories(root / "Downloads");
        for (const auto& [name, content] : there)
            PrivateFile::write(content, root / "Downloads" / name);
        // Staged outside the destination, so that it does not enter the count of files there.
        const auto file = staged(root / "incoming", "blob", "same");
        const std::vector<ReceivedParcel::Item> items = {{file, QStringLiteral("a.txt"), ItemKind::file, 4}};
        const auto arrivals = ArrivalFiler::file(items, root / "Downloads", now, again);
        EXPECT_EQ(*arrivals[0].url, root / "Downloads" / lands) << lands;
        // Counts what is in the folder: a name alone would not show an extra copy left beside the
        // right file.
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "Downloads"), fs::directory_iterator()),
                  std::ptrdiff_t(files))
            << lands;
        EXPECT_FALSE(fs::exists(file)); // the staged copy never stays behind
        EXPECT_EQ(*PrivateFile::read(*arrivals[0].url), "same");
    }
}

// One more than the limit is added, "0" to "60". The newest stands first, so "60" is at the front
// and "0" is the one dropped, leaving "1" at the back.
TEST(Inbox, KeepsTheNewestSixtyOnDisk)
{
    const auto root = test::freshFolder("inbox");
    Settings settings{root / "settings.json"};
    Inbox inbox{root / "inbox.json", settings};
    for (int i = 0; i < 61; ++i)
        inbox.add(Arrival::inlineText(QString::number(i), now));
    // Saving may still be under way after `add`, so the file is read only once this has finished.
    test::run(inbox.flushed());
    ASSERT_EQ(inbox.items().size(), 60U);
    EXPECT_EQ(inbox.items().front().text, u"60");
    EXPECT_EQ(inbox.items().back().text, u"1");

    // A second inbox on the same path has nothing but the file to go by, so equality shows that
    // order and fields survive the round trip.
    Inbox again{root / "inbox.json", settings};
    again.load();
    EXPECT_EQ(again.items(), inbox.items());
}

TEST(Inbox, WritesTheFormatOtherDevicesRead)
{
    const auto root = test::freshFolder("format");
    Settings settings{root / "settings.json"};
    Inbox inbox{root / "inbox.json", settings};
    // The stored date counts seconds from 978,307,200 on the `WallTime` scale, so this time is
    // written as 10.
    Arrival text = Arrival::inlineText(QStringLiteral("hej"), WallTime{std::chrono::seconds{978'307'200 + 10}});
    text.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    inbox.add(text);
    test::run(inbox.flushed());
    const auto json = nlohmann::json::parse(PrivateFile::read(root / "inbox.json")->toStdString());
    // The id was set from lower-case text and has to be written in upper case.
    EXPECT_EQ(json[0]["id"], "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(json[0]["kind"], "text");
    EXPECT_EQ(json[0]["date"], 10);
    EXPECT_FALSE(json[0].contains("url"));
    // Exactly 0600: the mask keeps all permission bits, so any access for group or others would
    // fail the comparison.
    EXPECT_EQ(fs::status(root / "inbox.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Inbox, LeavesOutArrivalsWhoseFilesAreGone)
{
    const auto root = test::freshFolder("gone");
    Settings settings{root / "settings.json"};
    const auto kept = staged(root, "kept.jpg", "k");
    {
        // The scope ends this inbox before the next one opens the same file.
        Inbox inbox{root / "inbox.json", settings};
        inbox.add(Arrival::file(root / "gone.jpg", ItemKind::photo, now));
        inbox.add(Arrival::file(kept, ItemKind::photo, now));
        inbox.add(Arrival::inlineText(QStringLiteral("t"), now));
        test::run(inbox.flushed());
    }
    Inbox inbox{root / "inbox.json", settings};
    inbox.load();
    // The file behind "gone.jpg" was never created, so its entry is left out on loading. With the
    // newest first, the text is at 0 and the kept photo at 1.
    ASSERT_EQ(inbox.items().size(), 2U);
    EXPECT_EQ(inbox.items()[1].url, kept);
}

TEST(Inbox, OneBadEntryEmptiesTheListButNotTheFile)
{
    const auto root = test::freshFolder("bad");
    Settings settings{root / "settings.json"};
    // The first entry is complete and the second has no date. The list is taken whole or not at
    // all, so the good entry is not shown either.
    const QByteArray stored =
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"a","kind":"text","text":"a","date":1},
        {"id":"1F8FAD5B-D9CB-469F-A165-70867728950E","name":"b","kind":"text"}])";
    PrivateFile::write(stored, root / "inbox.json");
    Inbox inbox{root / "inbox.json", settings};
    inbox.load();
    EXPECT_TRUE(inbox.empty());
    // Adding starts a save to the path that held the unreadable list. The old bytes must by then
    // be under another name, or they would be overwritten.
    inbox.add(Arrival::inlineText(QStringLiteral("new"), now));
    test::run(inbox.flushed());
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename().string().starts_with("inbox.json.unreadable-")) {
            EXPECT_EQ(*PrivateFile::read(entry.path()), stored);
            ++aside;
        }
    // Loading and saving together leave one such copy, not one for each step.
    EXPECT_EQ(aside, 1);
}

TEST(Inbox, TheFormerSettingsEntryMovesIntoTheFileOnce)
{
    const auto root = test::freshFolder("former");
    Settings settings{root / "settings.json"};
    // An entry in the settings with no inbox.json yet, so loading has to take the list from here.
    settings.setText(u"inbox", QStringLiteral(R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Tekst",
        "kind":"text","text":"stare","date":1}])"));
    Inbox inbox{root / "inbox.json", settings};
    inbox.load();
    ASSERT_EQ(inbox.items().size(), 1U);
    // Both are checked straight after `load`, without `flushed`: by its return the file is there
    // and the settings entry is gone.
    EXPECT_FALSE(settings.contains(u"inbox"));
    EXPECT_TRUE(fs::exists(root / "inbox.json"));

    // With both present the file wins.
    settings.setText(u"inbox", QStringLiteral("[]"));
    Inbox again{root / "inbox.json", settings};
    again.load();
    EXPECT_EQ(again.items().size(), 1U);
    EXPECT_FALSE(settings.contains(u"inbox"));
}

TEST(Inbox, AFailedSaveIsReportedToThoseWaiting)
{
    const auto root = test::freshFolder("unsaved");
    Settings settings{root / "settings.json"};
    // A plain file in the place of the folder, so nothing can be saved beneath it.
    PrivateFile::write("", root / "locked");
    Inbox inbox{root / "locked" / "inbox.json", settings};
    inbox.add(Arrival::inlineText(QStringLiteral("t"), now));
    // `add` itself returns normally, and the failure reaches whoever waits for the save. The
    // arrival stays in the list in memory all the same.
    EXPECT_THROW(test::run(inbox.flushed()), PrivateFileError);
    EXPECT_EQ(inbox.items().size(), 1U);
}
