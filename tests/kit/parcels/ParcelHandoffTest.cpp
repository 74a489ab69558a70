/*
 * Drives ParcelHandoff against real files in a fresh folder and checks both what it returns and
 * what it leaves on disk. A Shelf makes parcels whose files lie in an inbox; handOff moves them
 * under the root in a folder named after the share, beside a handoff.json, and entries reads them
 * back. Several tests then damage that folder by hand, so they depend on its layout and on the
 * manifest's key names. Times are passed in as arguments, so no test has to wait.
 */
#include "kit/parcels/ParcelHandoff.h"

#include "base/Json.h"
#include "kit/parcels/NotifyShared.h"
#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 22 characters from the base64url alphabet, the form of id that handOff accepts; the refusal test
// tries 21 and 23.
const QString share = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA");
const WallTime ten{std::chrono::seconds{1'900'000'000}};

// The order of the members matters: root is worked out from container, and handoff is built on
// root.
struct Shelf {
    fs::path container = test::freshFolder();
    fs::path root = NotifyShared::handoffFolder(container);
    ParcelHandoff handoff{root};

    // Makes a parcel with one three-byte file for each name. A second call on the same Shelf
    // writes f0, f1 and so on again, so parcels made earlier must be handed off first or no longer
    // matter.
    ReceivedParcel parcel(const std::vector<QString>& names, QString id = share)
    {
        ReceivedParcel made;
        made.delivery = "d1";
        made.share = std::move(id);
        made.from = QByteArray(32, 'k');
        made.age = 30;
        made.sent = UnixTime{1'899'999'000};
        const fs::path inbox = container / "in";
        fs::create_directories(inbox);
        for (const QString& name : names) {
            // The file on disk is numbered, and the offered name goes only into the item. That
            // lets a test offer a name such as "x/y" or an empty one without having to create such
            // a file.
            const fs::path file = inbox / ("f" + std::to_string(made.items.size()));
            QFile out{QString::fromStdString(file.string())};
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("abc");
            made.items.push_back({file, name, ItemKind::photo, 3});
        }
        return made;
    }
};

// Returns the reason for a HandoffError and lets other exceptions through to fail the test. When
// nothing is thrown the returned case is only a filler; the recorded failure is what counts, even
// where badShare was expected.
HandoffError::Case refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (const HandoffError& error) {
        return error.which();
    }
    ADD_FAILURE() << "not refused";
    return HandoffError::Case::badShare;
}

TEST(ParcelHandoff, AParcelGoesOverWholeAndAgesOnTheWay)
{
    Shelf shelf;
    const ParcelFrom origin = ParcelFrom::link(QString("Ola"));
    const ReceivedParcel parcel = shelf.parcel({"a.jpg", "b.jpg"});
    shelf.handoff.handOff(parcel, origin, ten);
    EXPECT_TRUE(shelf.handoff.contains(share));
    EXPECT_FALSE(fs::exists(parcel.items[0].url)) << "the files moved";

    // The parcel was 30 s old when handed over and is read 300 s later, so its age must come back
    // as 330.
    const auto entries = shelf.handoff.entries(ten + 300s);
    ASSERT_EQ(entries.size(), 1u);
    const auto& taken = std::get<ParcelHandoff::Parcel>(entries[0].value);
    EXPECT_EQ(taken.origin, origin);
    EXPECT_DOUBLE_EQ(taken.parcel.age, 330);
    EXPECT_TRUE(taken.parcel.viaLink);
    EXPECT_EQ(taken.parcel.signature, QString("Ola"));
    EXPECT_EQ(taken.parcel.sent, parcel.sent);
    ASSERT_EQ(taken.parcel.items.size(), 2u);
    EXPECT_EQ(taken.parcel.items[1].url, shelf.root / share.toStdString() / "items" / "b.jpg");
    // Read an hour before the hand-off, the elapsed time would be -3600 s; it counts as nothing
    // and the age stays 30.
    EXPECT_DOUBLE_EQ(std::get<ParcelHandoff::Parcel>(shelf.handoff.entries(ten - 1h)[0].value).parcel.age, 30)
        << "a clock set back never lowers the age";

    QFile manifest{QString::fromStdString((shelf.root / share.toStdString() / "handoff.json").string())};
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const Json::Value json = Json::parse(manifest.readAll());
    EXPECT_EQ(json["from"], QByteArray(32, 'k').toBase64().toStdString()) << "bytes in padded standard base64";
    // 978,307,200 s lie between the starts of 1970 and 2001, so the manifest must hold
    // 921,692,800.
    EXPECT_DOUBLE_EQ(json["handedAt"].get<double>(), 1'900'000'000 - 978'307'200) << "dates from 2001";

    // The same share again, with a new file. The call must not throw, and it must not take the
    // file.
    const ReceivedParcel again = shelf.parcel({"c.jpg"});
    shelf.handoff.handOff(again, origin, ten);
    EXPECT_TRUE(fs::exists(again.items[0].url)) << "a second hand-off leaves the files with the caller";
    shelf.handoff.remove(share);
    EXPECT_FALSE(shelf.handoff.contains(share));
}

TEST(ParcelHandoff, RefusesBeforeMovingAnything)
{
    Shelf shelf;
    const ParcelFrom person = ParcelFrom::person("Ala");
    // The last two ids have the right length of 22, so only their final character can get them
    // refused.
    for (const QString& bad :
         {QString(21, u'A'), QString(23, u'A'), QString(21, u'A') + u'+', QString(21, u'A') + u'='})
        EXPECT_EQ(refusal([&] { shelf.handoff.handOff(shelf.parcel({"a"}, bad), person, ten); }),
                  HandoffError::Case::badShare);
    // The bad name comes second, after a good one. A check made item by item while moving would
    // already have staged "ok" when it met the bad one.
    for (const QString& bad : {QString("x/y"), QString(".."), QString()}) {
        const ReceivedParcel parcel = shelf.parcel({"ok", bad});
        EXPECT_EQ(refusal([&] { shelf.handoff.handOff(parcel, person, ten); }), HandoffError::Case::badName)
            << bad.toStdString();
        EXPECT_FALSE(fs::exists(shelf.root / (share + ".part").toStdString()));
        EXPECT_FALSE(shelf.handoff.contains(share));
    }
    const ReceivedParcel parcel = shelf.parcel({"a"});
    EXPECT_EQ(refusal([&] { shelf.handoff.handOff(parcel, std::nullopt, ten); }), HandoffError::Case::noOrigin);
    EXPECT_TRUE(fs::exists(parcel.items[0].url)) << "a parcel without its origin keeps its files";
    EXPECT_FALSE(shelf.handoff.contains(share));
}

TEST(ParcelHandoff, CardsKeepOneIdAndReadBack)
{
    Shelf shelf;
    const DeviceCard card{Key32{}, DeviceKind::ipad, u"Tablet"};
    const QString first = shelf.handoff.handOff(card, "key", std::nullopt, ten);
    // The same card and key a second later, now with a link: the first id comes back, and the
    // entry read below still has no link, so the first hand-off stands.
    EXPECT_EQ(shelf.handoff.handOff(card, "key", QString("link"), ten + 1s), first);
    EXPECT_EQ(first.size(), 22);
    const auto entries = shelf.handoff.entries(ten);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (ParcelHandoff::Entry{ParcelHandoff::Card{card, "key", std::nullopt, first}}));
}

TEST(ParcelHandoff, ReadingRemovesBrokenEntriesAndSortsByTime)
{
    Shelf shelf;
    const ParcelFrom person = ParcelFrom::person("Ala");
    const QString ids[] = {"BBBBBBBBBBBBBBBBBBBBBB", "CCCCCCCCCCCCCCCCCCCCCC", "DDDDDDDDDDDDDDDDDDDDDD"};
    // By time the order is ids[1], ids[0], ids[2], which differs from both the order of the ids
    // and the order of the calls.
    const WallTime times[] = {ten + 1h, ten, ten + 2h};
    for (int i = 0; i < 3; ++i)
        shelf.handoff.handOff(shelf.parcel({"a"}, ids[i]), person, times[i]);
    const auto sorted = shelf.handoff.entries(ten);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].share(), ids[1]);
    EXPECT_EQ(sorted[1].share(), ids[0]);
    EXPECT_EQ(sorted[2].share(), ids[2]);

    const auto rewrite = [&](const QString& id, const std::function<void(Json::Value&)>& change) {
        const fs::path file = shelf.root / id.toStdString() / "handoff.json";
        QFile in{QString::fromStdString(file.string())};
        EXPECT_TRUE(in.open(QIODevice::ReadWrite));
        Json::Value json = Json::parse(in.readAll());
        change(json);
        // The old text goes first; otherwise the end of a longer manifest would remain behind a
        // shorter new one and spoil the JSON.
        in.resize(0);
        in.write(Json::dump(json));
    };
    // From here each entry is broken in its own way: a missing field, a name that climbs out of
    // the folder, a missing item file, and a manifest that names another share than its folder
    // does.
    rewrite(ids[0], [](Json::Value& json) { json.erase("age"); });
    rewrite(ids[1], [](Json::Value& json) { json["items"][0]["name"] = "../../escape"; });
    fs::remove(shelf.root / ids[2].toStdString() / "items" / "a");
    shelf.handoff.handOff(shelf.parcel({"a"}), person, ten);
    rewrite(share, [&](Json::Value& json) { json["share"] = ids[0].toStdString(); });
    fs::create_directories(shelf.root / "not-an-entry");
    // A file where an entry's folder should be, and a socket where its manifest should be, stay so.
    const QString file = "EEEEEEEEEEEEEEEEEEEEEE";
    std::ofstream(shelf.root / file.toStdString()) << "x";
    const QString socketed = "FFFFFFFFFFFFFFFFFFFFFF";
    shelf.handoff.handOff(shelf.parcel({"a"}, socketed), person, ten);
    const fs::path manifest = shelf.root / socketed.toStdString() / "handoff.json";
    fs::remove(manifest);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copied path also needs room for its closing null.
    ASSERT_LT(manifest.native().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, manifest.c_str());
    // Binding creates the socket's node in the file system, and closing the descriptor does not
    // remove it.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
    EXPECT_TRUE(shelf.handoff.entries(ten).empty());
    for (const QString& id : {ids[0], ids[1], ids[2], share, file, socketed})
        EXPECT_FALSE(fs::exists(shelf.root / id.toStdString())) << id.toStdString();
    // A folder whose name is not a share id is not an entry, so neither reading nor remove may
    // touch it.
    EXPECT_TRUE(fs::exists(shelf.root / "not-an-entry"));
    shelf.handoff.remove("not-an-entry");
    EXPECT_TRUE(fs::exists(shelf.root / "not-an-entry"));
}

TEST(ParcelHandoff, AnEntryWhoseManifestCannotBeReadNowKeepsItsFiles)
{
    Shelf shelf;
    const fs::path entry = shelf.root / share.toStdString();
    shelf.handoff.handOff(shelf.parcel({"a.jpg"}), ParcelFrom::person("Ala"), ten);
    // A process's memory file is a plain file whose first read fails, even for root.
    fs::rename(entry / "handoff.json", shelf.container / "kept.json");
    // Unlike the socket in the test above, which costs the entry its folder, this is a regular
    // file that fails to read. That may pass, so the entry is left out of the list but not
    // deleted.
    fs::create_symlink("/proc/self/mem", entry / "handoff.json");
    EXPECT_TRUE(shelf.handoff.entries(ten).empty());
    ASSERT_TRUE(fs::exists(entry / "items" / "a.jpg")) << "the parcel's files stay";

    fs::remove(entry / "handoff.json");
    fs::rename(shelf.container / "kept.json", entry / "handoff.json");
    EXPECT_EQ(shelf.handoff.entries(ten).size(), 1u) << "and it reads back once it can be read";
}

TEST(ParcelHandoff, SweepsOnlyStaleStaging)
{
    Shelf shelf;
    const fs::path fresh = shelf.root / "AAAAAAAAAAAAAAAAAAAAAA.part";
    const fs::path stale = shelf.root / "BBBBBBBBBBBBBBBBBBBBBB.part";
    const fs::path complete = shelf.root / "CCCCCCCCCCCCCCCCCCCCCC";
    for (const fs::path& folder : {fresh, stale, complete})
        fs::create_directories(folder);
    const timespec old[2] = {{1'000, 0}, {1'000, 0}};
    // Both folders get a time 1,000 s after the start of 1970, so only the .part ending tells the
    // one to sweep from the one to keep.
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, complete.c_str(), old, 0), 0);
    // The real clock is needed here, because the fresh folder got its time from the file system.
    shelf.handoff.sweep(std::chrono::system_clock::now(), 3600);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(complete));
    // A root that does not exist must not make the sweep throw.
    ParcelHandoff{shelf.container / "missing"}.sweep(ten, 1);
}

} // namespace
} // namespace plivok
