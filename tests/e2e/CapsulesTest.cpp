// Capsules end to end on loopback: the Station with its capsule keeper as the running copy wires it,
// and the stand-in phone as a real program leaving, listing, releasing and cancelling capsules.

#include "capsules/MacCapsules.h"
#include "tests/app/hub/StationHarness.h"

#include <QProcess>

#include <fstream>

using namespace plivok;
using namespace plivok::test;
using namespace std::chrono_literals;

namespace {

// The keeper as the Station's port, forwarding as the running copy does.
class KeeperPort final : public CapsuleKeeper {
public:
    // Borrows the keeper, which has to outlive the port; the fixture declares them in that order.
    explicit KeeperPort(MacCapsules& keeper) : keeper_(keeper) {}
    bool keep(const ReceivedItem& item, const CapsuleTerm& term) override { return keeper_.keep(item, term); }
    void keep(const ReceivedParcel& parcel) override { keeper_.keep(parcel); }
    PlivResponse answer(const std::optional<CapsuleCommand>& command) override { return keeper_.answer(command); }

private:
    MacCapsules& keeper_;
};

struct Phone {
    int code = -1;
    QByteArray out, err;
};

// Joins a Station, a keeper and the phone program. A command travels from the phone process
// through the Station and KeeperPort to the keeper, and released items come back through onDue to
// the downloads folder.
class Capsules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The listener takes the keeper as it starts, so the Station starts again with it.
        h.station->setCapsules(&port);
        h.station->start(true);
        // The link and the address are read after this wait, so they describe the restarted
        // listener and its port is known when it is dereferenced.
        ASSERT_TRUE(test::waitFor([&] { return h.station->status() == Station::Status::listening; }));
        // Completes the way back: what the keeper finds due goes to the port's own onDue. The
        // record is dropped, since the items are what has to land.
        keeper.onDue = [this](const CapsuleRecord&, std::vector<CapsuleStore::Item> items) {
            port.onDue(std::move(items));
        };
        link = h.station->legacyPairingLink()->url().text().toUtf8();
        address = QStringLiteral("127.0.0.1:%1").arg(*h.station->port());
    }
    // The port is destroyed before the harness that owns the Station, so the Station has to let go
    // of its pointer first.
    void TearDown() override { h.station->setCapsules(nullptr); }

    // Runs one capsule command to its end. Callers pass the command and its own arguments; the
    // leading word and the address are added here.
    Phone phone(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("capsule"));
        arguments << QStringLiteral("--address") << address;
        QProcess process;
        process.setProgram(qEnvironmentVariable("PLIVOK_BIN") + QStringLiteral("/plivok-phone"));
        process.setArguments(arguments);
        process.start();
        EXPECT_TRUE(process.waitForStarted());
        // The pairing link goes in through standard input, and closing the channel tells the phone
        // that nothing more follows.
        process.write(link + "\n");
        process.closeWriteChannel();
        // The Station that answers the phone lives in this same process, so the test waits on a
        // condition instead of blocking in waitForFinished().
        EXPECT_TRUE(test::waitFor([&] { return process.state() == QProcess::NotRunning; }, 60s));
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    QString file(const char* name, const std::string& content)
    {
        const auto path = h.root / "phone" / name;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the path is handed to the phone.
        std::ofstream(path) << content;
        return QString::fromStdString(path.string());
    }

    // A missing file reads as an empty string, so comparing with real content also proves that the
    // file landed.
    std::string landed(const char* name) const
    {
        std::ifstream in(h.downloads / name);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The order of these members matters: the keeper uses the harness's folder and clock, and the
    // port refers to the keeper.
    Harness h;
    MacCapsules keeper{h.root / "Kapsuly", h.clock, {}};
    KeeperPort port{keeper};
    QByteArray link;
    QString address;
};

} // namespace

TEST_F(Capsules, ThePhoneLeavesACapsuleListsItAndReleasesIt)
{
    // Slot 5 of the phone's dial lies in the quarter hours ahead, so the capsule waits.
    const auto left = phone(
        {"leave", "--id", "urodziny", "--slot", "5", file("list.txt", "Drogi Janku"), file("zdjecie.jpg", "jpeg")});
    ASSERT_EQ(left.code, 0) << left.err.constData();
    EXPECT_TRUE(left.out.startsWith("left capsule urodziny with 2 items\nWyląduje ")) << left.out.constData();
    ASSERT_TRUE(test::waitFor([&] { return keeper.store().list().size() == 1; }));
    EXPECT_FALSE(fs::exists(h.downloads / "list.txt"));

    const auto listed = phone({"list"});
    ASSERT_EQ(listed.code, 0) << listed.err.constData();
    // The line holds the id, the number of items, the word at and Unix seconds, as in "urodziny 2
    // at 1741684500". That time is 1935205 times 900, so it passes the quarter-hour check below.
    const auto words = listed.out.trimmed().split(' ');
    ASSERT_EQ(words.size(), 4) << listed.out.constData();
    EXPECT_EQ(words[0], "urodziny");
    EXPECT_EQ(words[1], "2");
    EXPECT_EQ(words[2], "at");
    const qint64 at = words[3].toLongLong();
    const qint64 now = std::chrono::duration_cast<std::chrono::seconds>(h.clock.now().time_since_epoch()).count();
    EXPECT_GT(at, now);
    EXPECT_EQ(at % 900, 0); // on a quarter of an hour

    const auto released = phone({"release", "urodziny"});
    ASSERT_EQ(released.code, 0) << released.err.constData();
    EXPECT_EQ(released.out, "released urodziny\n");
    // Releasing lands the items at once, although the capsule's time is still ahead.
    EXPECT_EQ(landed("list.txt"), "Drogi Janku");
    EXPECT_EQ(landed("zdjecie.jpg"), "jpeg");
    EXPECT_TRUE(keeper.store().list().empty());
    // Two items were left, and two are announced.
    ASSERT_EQ(h.announced.size(), 2u);
}

TEST_F(Capsules, ACancelledCapsuleNeverLands)
{
    const auto left = phone({"leave", "--id", "niespodzianka", "--sit", file("a.txt", "a")});
    ASSERT_EQ(left.code, 0) << left.err.constData();
    EXPECT_TRUE(left.out.endsWith("Wyląduje, kiedy usiądziesz do komputera\n")) << left.out.constData();
    // A capsule that waits for someone to sit down has no time, so its line ends in sit where a
    // timed one has at and the seconds.
    EXPECT_EQ(phone({"list"}).out, "niespodzianka 1 sit\n");

    const auto cancelled = phone({"cancel", "niespodzianka"});
    ASSERT_EQ(cancelled.code, 0) << cancelled.err.constData();
    EXPECT_EQ(cancelled.out, "cancelled niespodzianka\n");
    EXPECT_TRUE(keeper.store().list().empty());
    EXPECT_FALSE(fs::exists(h.downloads / "a.txt"));
    // Cancelling takes away the capsule's folder as well as its entry in the list; the folder is
    // named by the id.
    EXPECT_FALSE(fs::exists(h.root / "Kapsuly" / "niespodzianka"));
}

TEST_F(Capsules, IdsThatNameAnythingElseAreRefused)
{
    // Since ids name folders under Kapsuly, "../outside" joined to that path would come out here,
    // next to the keeper's own folder.
    const auto outside = h.root / "outside";
    for (const char* id : {"../outside", "a/b", ""}) {
        const auto left = phone({"leave", "--id", id, file("a.txt", "a")});
        EXPECT_EQ(left.code, 1) << id;
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(keeper.store().list().empty());
    const auto released = phone({"release", "../outside"});
    EXPECT_EQ(released.code, 1);
    // The keeper holds nothing under such an id, so the release is answered like one for a capsule
    // that is no longer there.
    EXPECT_TRUE(released.err.contains("Tej kapsuły już nie ma")) << released.err.constData();
}
