/*
 * Follows parcels on their way out through OutgoingList, from encrypting over uploading and
 * waiting to received or failed. An entry is added first and attached to its SentParcel later;
 * upload reports then find it by share and relay states by id. Calls that change nothing return an
 * empty result, which many checks rely on. The last tests save entries to a file and load them
 * back, including damaged ones.
 */
#include "kit/parcels/OutgoingList.h"

#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plivok {
namespace {

using Phase = OutgoingParcel::Phase;
using Event = OutgoingList::Event;

DeviceCard card()
{
    Key32 key{};
    key.fill(9);
    return DeviceCard{key, DeviceKind::iphone, u"Telefon"};
}

// Without a share the entry has no parcel, whatever its phase, and the saving test uses that to
// make an uploading entry with nothing to resume.
OutgoingParcel entry(Phase phase = Phase::encrypting, std::optional<QString> share = std::nullopt)
{
    OutgoingParcel made{QUuid::createUuid(), "/w", card(), false, std::nullopt, "t", {{"/a", "a", ItemKind::photo}},
                        UnixTime{1000}};
    made.phase = phase;
    if (share)
        made.parcel =
            SentParcel{"d", *share,           "secret",    *UrlText::parse(u"https://r.example"), "AAAAAAAAAAA", "t",
                       1,   UnixTime{1000.5}, std::nullopt};
    return made;
}

SentParcel parcelOf(const QString& share)
{
    return *entry(Phase::uploading, share).parcel;
}

TEST(OutgoingList, RemovesOnlyFinishedEntriesOldestFirst)
{
    OutgoingList full;
    for (int i = 0; i < 20; ++i)
        (void)full.add(entry());
    // Nothing here is finished, so the list grows to 21 rather than drop an entry still in
    // progress.
    EXPECT_TRUE(full.add(entry()).empty());
    EXPECT_EQ(full.entries().size(), 21u);

    OutgoingList mixed;
    const OutgoingParcel received = entry(Phase::received), failed = entry(Phase::failed);
    (void)mixed.add(received);
    (void)mixed.add(failed);
    // Two finished entries and these 18 make 20. The next add goes one over, so one entry leaves:
    // the received one, which is older than the failed one.
    for (int i = 0; i < 18; ++i)
        (void)mixed.add(entry());
    const auto removed = mixed.add(entry());
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].id, received.id);
}

TEST(OutgoingList, HoldsBackEarlyReportsUntilTheParcelIsAttached)
{
    OutgoingList list;
    const OutgoingParcel e = entry();
    (void)list.add(e);
    // No entry has this share yet, so the report changes nothing but is kept in early.
    EXPECT_FALSE(list.apply(Event::progress(0.1), "gone"));
    EXPECT_FALSE(list.apply(Event::progress(0.5), "S"));
    EXPECT_FALSE(list.apply(Event::fromReason("disk"), "S"));
    // One report for gone, two for S and these six make nine, one more than early holds, so the
    // report for gone is dropped.
    for (int i = 0; i < 6; ++i)
        (void)list.apply(Event::progress(0.1), QString::number(i));
    EXPECT_EQ(list.early().size(), 8u);
    EXPECT_EQ(list.early().front().share, "S") << "the ninth pushed out only the oldest";

    // Attaching replays both reports for S in order: progress 0.5, then the disk failure, which
    // ends the entry and clears its fraction. The two used reports leave early, 8 - 2 = 6.
    EXPECT_TRUE(list.attach(parcelOf("S"), e.id));
    EXPECT_EQ(list.entry(e.id)->phase, Phase::failed);
    EXPECT_FALSE(list.entry(e.id)->stalled);
    EXPECT_DOUBLE_EQ(list.progress(e.id), 0);
    EXPECT_EQ(list.early().size(), 6u);
    EXPECT_FALSE(list.attach(parcelOf("S"), e.id)) << "only an entry still encrypting takes a parcel";
}

TEST(OutgoingList, TakesOnlyRisingProgress)
{
    OutgoingList list;
    const OutgoingParcel e = entry();
    (void)list.add(e);
    ASSERT_TRUE(list.attach(parcelOf("S"), e.id));
    // A fresh upload already stands at 0, so this is no rise.
    EXPECT_FALSE(list.apply(Event::progress(0), "S"));
    EXPECT_TRUE(list.apply(Event::progress(0.4), "S"));
    EXPECT_FALSE(list.apply(Event::progress(0.4), "S"));
    EXPECT_FALSE(list.apply(Event::progress(0.3), "S"));
    // NaN compares false with every number, so it must not slip through as progress.
    EXPECT_FALSE(list.apply(Event::progress(std::nan("")), "S"));
    EXPECT_DOUBLE_EQ(list.progress(e.id), 0.4);
    // A full fraction ends the upload: the entry moves to waiting and its progress is forgotten.
    EXPECT_EQ(list.apply(Event::progress(1.0), "S")->phase, Phase::waiting);
    EXPECT_TRUE(list.progress().isEmpty());
    EXPECT_FALSE(list.apply(Event::fromReason("disk"), "S")) << "a waiting entry takes no upload report";
}

TEST(OutgoingList, StallsOnlyOnTheNetworkAndResumes)
{
    EXPECT_EQ(Event::fromReason("network").which, Event::Case::stalled);
    // The reason is matched exactly, so a capital letter already makes it a failure.
    EXPECT_EQ(Event::fromReason("Network").which, Event::Case::failed);
    EXPECT_EQ(Event::fromReason("file").which, Event::Case::failed);

    OutgoingList list;
    const OutgoingParcel e = entry();
    (void)list.add(e);
    ASSERT_TRUE(list.attach(parcelOf("S"), e.id));
    EXPECT_EQ(list.apply(Event::fromReason("network"), "S")->stalled, true);
    // A stalled upload still counts as live, since it can be resumed.
    EXPECT_TRUE(list.liveShares().contains("S"));
    // While the upload is stalled, a received state from the relay is not taken.
    EXPECT_FALSE(list.update(e.id, ParcelState::received, UnixTime{5}));
    EXPECT_EQ(list.resume(e.id)->phase, Phase::uploading);
    // After a resume progress counts from zero again, so even 0.01 is a rise.
    EXPECT_TRUE(list.apply(Event::progress(0.01), "S")) << "no fraction is restored";
}

TEST(OutgoingList, FollowsTheRelayStates)
{
    OutgoingList list;
    const OutgoingParcel e = entry();
    (void)list.add(e);
    ASSERT_TRUE(list.attach(parcelOf("S"), e.id));
    EXPECT_FALSE(list.update(e.id, ParcelState::uploading, UnixTime{1}));
    EXPECT_EQ(list.update(e.id, ParcelState::waiting, UnixTime{1})->phase, Phase::waiting);
    // Repeating the current state reports no change.
    EXPECT_FALSE(list.update(e.id, ParcelState::waiting, UnixTime{1}));
    EXPECT_EQ(list.update(e.id, ParcelState::received, UnixTime{50})->receivedAt, UnixTime{50});
    // A received entry stays for ten seconds after its receipt: 59.9 - 50 is still short of that,
    // and at 60 it goes.
    EXPECT_TRUE(list.sweep(UnixTime{59.9}).empty());
    EXPECT_EQ(list.sweep(UnixTime{60}).size(), 1u);

    OutgoingList other;
    OutgoingParcel bare = entry(Phase::received);
    (void)other.add(bare);
    EXPECT_EQ(other.sweep(UnixTime{0}).size(), 1u) << "no receipt time counts as long ago";
}

TEST(OutgoingList, SavesPrivatelyAndLoadsLeniently)
{
    const auto folder = test::freshFolder();
    const auto file = folder / "deeper" / "sent.json";
    const OutgoingParcel uploading = entry(Phase::uploading, QString("S1"));
    const OutgoingParcel failedBare = entry(Phase::failed);
    // Only the first and last of these outlive a save. The two in the middle have no parcel and
    // have not failed, so there is nothing to carry on with or show after a restart.
    const std::vector<OutgoingParcel> entries{uploading, entry(Phase::encrypting), entry(Phase::uploading), failedBare};
    // The folder named deeper does not exist yet, so save has to create it.
    OutgoingList::save(entries, file);
    struct stat info{};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds upload secrets";

    const auto loaded = OutgoingList::load(file);
    ASSERT_TRUE(std::holds_alternative<std::vector<OutgoingParcel>>(loaded));
    EXPECT_EQ(std::get<std::vector<OutgoingParcel>>(loaded), (std::vector<OutgoingParcel>{uploading, failedBare}));
    // The file holds the same entries that lasting picks from the list, so both must keep to one
    // rule.
    EXPECT_EQ(std::get<std::vector<OutgoingParcel>>(loaded), OutgoingList{entries}.lasting());

    QFile raw{QString::fromStdString(file.string())};
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_TRUE(text.contains("\"createdAt\":1000.5")) << "dates are seconds since 1970";
    // QUuid writes lower case, so the upper-case form in the file has to be made on purpose.
    EXPECT_TRUE(text.contains(uploading.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
}

TEST(OutgoingList, LoadingSkipsBrokenRecordsAndTellsUnreadableFiles)
{
    const auto folder = test::freshFolder();
    const OutgoingParcel good = entry(Phase::failed);
    // Each call replaces the whole file, and the QFile closes at the end of the lambda, so the
    // bytes are written out before load reads them.
    const auto write = [&](const QByteArray& bytes) {
        QFile out{QString::fromStdString((folder / "f.json").string())};
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    Json::Value noTitle = Json::toValue(entry(Phase::failed), {.dates = Json::Dates::unixSeconds});
    noTitle.erase("title");
    Json::Value lowerCase = Json::toValue(good, {.dates = Json::Dates::unixSeconds});
    lowerCase["id"] = good.id.toString(QUuid::WithoutBraces).toLower().toStdString();
    // Four records go in and one comes back. The missing title, the bare number and the empty
    // object are each skipped without losing the good record, whose lower-case id still reads as
    // the same one.
    write(Json::dump(Json::Value::array({lowerCase, noTitle, 7, Json::Value::object()})));
    const auto loaded = OutgoingList::load(folder / "f.json");
    EXPECT_EQ(std::get<std::vector<OutgoingParcel>>(loaded), std::vector<OutgoingParcel>{good});

    // Valid JSON that is not an array is refused as a whole, with the same reason as text that
    // does not parse.
    write("{}");
    EXPECT_EQ(std::get<OutgoingList::Unreadable>(OutgoingList::load(folder / "f.json")).reason, "format");
    write("not json");
    EXPECT_EQ(std::get<OutgoingList::Unreadable>(OutgoingList::load(folder / "f.json")).reason, "format");
    // A directory exists at the path but cannot be read as a file, which gives the read error
    // rather than the format one.
    std::filesystem::create_directory(folder / "dir.json");
    EXPECT_EQ(std::get<OutgoingList::Unreadable>(OutgoingList::load(folder / "dir.json")).reason, "odczyt");
    // A missing file is no error and gives an empty list, as on a first start.
    EXPECT_TRUE(std::get<std::vector<OutgoingParcel>>(OutgoingList::load(folder / "none.json")).empty());
}

} // namespace
} // namespace plivok
