/*
 * Takes a `MacCapsules` keeper through whole waits, with a manual clock and with fakes for the
 * lock, sleep and idle time. A test hands items in, moves the clock or a fake, and looks at
 * `landed`, which the `onDue` handler fills. The folder outlives the keeper, so calling `start`
 * again plays a restart. Pending events are run after each item and each step of the clock, so the
 * checks see the finished result.
 */
#include "capsules/MacCapsules.h"

#include "base/PrivateFile.h"
#include "platform/IdleTime.h"
#include "platform/Power.h"
#include "platform/ScreenLock.h"
#include "tests/capsules/CapsuleFixtures.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace plivok;
using namespace std::chrono_literals;
using test::header;
using test::staged;
using test::term;

namespace {

// Makes `set` callable from a test, which locks and unlocks by hand.
class FakeLock final : public ScreenLock {
public:
    using ScreenLock::set;
};

// `Power` takes ownership of this object, so the callback goes into a slot that belongs to the
// test. The test plays falling asleep and waking by calling that slot. Requests to delay a sleep
// are ignored.
class FakeSleep final : public SleepSignals {
public:
    std::function<void(bool)>* changed;
    explicit FakeSleep(std::function<void(bool)>* slot) : changed(slot) {}
    void watch(std::function<void(bool)> callback) override { *changed = std::move(callback); }
    void delay(std::function<void(SleepDelay)>) override {}
};

class FakeIdle final : public IdleTime {
public:
    // Seconds without input. Zero means the owner is active, and nullopt that the idle time is not
    // known.
    std::optional<double> value = 0;
    // Counts the readings, so a test can tell whether the keeper polls at all.
    int asked = 0;
    Task<std::optional<double>> seconds() override
    {
        ++asked;
        co_return value;
    }
};

// Runs the events that are waiting, so work queued by a step is done before the test looks at its
// result.
void settle()
{
    QCoreApplication::processEvents();
}

/// Sets or clears a file's immutable flag; false where the file system or the rights do not allow it.
bool setImmutable(const std::filesystem::path& file, bool on)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes this one flag and writes the others back as they were read.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

/// Keeps `file` where it is: for an ordinary user by taking the write right of its folder, for one who
/// passes over rights by the immutable flag. False where neither holds here.
bool holdInPlace(const std::filesystem::path& file, bool on)
{
    if (::geteuid() == 0)
        return setImmutable(file, on);
    namespace fs = std::filesystem;
    std::error_code error;
    // Without the write right no name in the folder can be removed or replaced. Reading stays
    // possible, so the keeper can still read the record.
    fs::permissions(file.parent_path(), on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all,
                    error);
    return !error;
}

// A keeper over its folder with a desk that the test moves by hand.
struct Desk {
    std::filesystem::path folder = test::freshFolder();
    ManualClock clock;
    FakeLock screen;
    // Declared before `power`, whose fake holds a pointer to it and may fill it as soon as it is
    // watched.
    std::function<void(bool)> sleepEdge;
    Power power{std::make_unique<FakeSleep>(&sleepEdge)};
    FakeIdle idle;
    // The total time spent suspended, as the keeper reads it. It grows only when a test adds to
    // it.
    std::chrono::nanoseconds asleep{};
    std::vector<std::vector<QString>> landed;
    // Declared last and so destroyed first: the keeper holds pointers to the fakes above and a
    // callback that reads `asleep`.
    std::unique_ptr<MacCapsules> keeper;

    Desk() { start(); }

    void start()
    {
        // Without this the new keeper would be built while the old one still served the same
        // folder, because an assignment destroys the old object last.
        keeper.reset();
        keeper = std::make_unique<MacCapsules>(folder, clock,
                                               MacCapsules::Desk{&screen, &power, &idle, [this] { return asleep; }});
        keeper->onDue = [this](const CapsuleRecord&, const std::vector<CapsuleStore::Item>& items) {
            std::vector<QString> names;
            for (const auto& [header, file] : items) {
                names.push_back(header.name);
                std::filesystem::remove(file); // moved away
            }
            landed.push_back(names);
        };
    }

    [[nodiscard]] double now() const { return UnixTime::from(clock.now()).seconds; }

    bool throwOne(const QString& name, const CapsuleTerm& term)
    {
        // The item's name is also its content, so each staged file can be told from the others.
        const bool kept = keeper->keep(ReceivedItem{header(name), staged(name.toStdString()), std::nullopt}, term);
        settle();
        return kept;
    }

    void advance(Duration by)
    {
        clock.advance(by);
        settle();
    }
};

} // namespace

TEST(MacCapsules, ItemsOutOfOrderSurviveARestartAndLandOnceInOrder)
{
    Desk desk;
    const double at = desk.now() + 100;
    EXPECT_TRUE(desk.throwOne("2", term("kap", 2, 3, at)));
    EXPECT_TRUE(desk.throwOne("0", term("kap", 0, 3, at)));
    desk.start();
    EXPECT_TRUE(desk.throwOne("1", term("kap", 1, 3, at)));
    desk.advance(99s);
    EXPECT_TRUE(desk.landed.empty());
    // This makes 101 s in all, just past the capsule's time. The hours and the second restart
    // below show that it does not land again.
    desk.advance(2s);
    EXPECT_EQ(desk.landed, (std::vector<std::vector<QString>>{{"0", "1", "2"}}));
    desk.advance(3600s);
    desk.start();
    desk.advance(3600s);
    EXPECT_EQ(desk.landed.size(), 1u);
    EXPECT_TRUE(desk.keeper->store().list().empty());
}

TEST(MacCapsules, AParcelIsNumberedByTheKeeperAndLandsAfterARestart)
{
    Desk desk;
    ReceivedParcel parcel;
    for (const char* name : {"a", "b", "c"})
        parcel.items.push_back({staged(name), name, ItemKind::photo, -5});
    // The term claims index 7 of 9, but the parcel holds three items. The keeper ignores both
    // numbers and stores them as 0 to 2 of 3.
    parcel.capsule = term("paczka", 7, 9, desk.now() + 60);
    desk.keeper->keep(parcel);
    const auto stored = desk.keeper->store().list();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().count, 3);
    // The parcel gave a size of -5. It is stored as 0; taken as an unsigned number it would turn
    // into a huge one.
    EXPECT_EQ(stored.front().files.front().header.size, 0u);
    desk.start();
    desk.advance(61s);
    EXPECT_EQ(desk.landed, (std::vector<std::vector<QString>>{{"a", "b", "c"}}));
}

TEST(MacCapsules, ALockOfFiveMinutesIsAnAbsenceAndNothingLandsWhileLocked)
{
    Desk desk;
    EXPECT_TRUE(desk.throwOne("sit", term("sit", 0, 1, {}, true)));
    EXPECT_TRUE(desk.throwOne("timed", term("timed", 0, 1, desk.now() + 10)));
    desk.screen.set(true);
    desk.advance(299s);
    EXPECT_TRUE(desk.landed.empty()) << "the timed capsule fell due while locked";
    // The timed capsule was due after 10 s and lands only at the unlock. The sit capsule stays, as
    // the lock lasted one second too little.
    desk.screen.set(false);
    EXPECT_EQ(desk.landed, (std::vector<std::vector<QString>>{{"timed"}})) << "299 s is no absence";
    desk.screen.set(true);
    desk.advance(300s);
    desk.screen.set(false);
    EXPECT_EQ(desk.landed.size(), 2u);
    EXPECT_TRUE(desk.keeper->store().list().empty());
}

TEST(MacCapsules, IdleTimeIsReadOnlyWhileASitCapsuleWaits)
{
    Desk desk;
    desk.advance(60s);
    EXPECT_EQ(desk.idle.asked, 0);
    EXPECT_TRUE(desk.throwOne("a", term("part", 0, 2, {}, true)));
    desk.advance(60s);
    EXPECT_EQ(desk.idle.asked, 0) << "an incomplete capsule waits for nobody";
    EXPECT_TRUE(desk.throwOne("b", term("part", 1, 2, {}, true)));
    // The idle time is polled every 15 s, so this step gives the first reading.
    desk.advance(15s);
    EXPECT_EQ(desk.idle.asked, 1);
    // So long without input counts as an absence; the next reading that shows activity is the
    // return.
    desk.idle.value = 700;
    desk.advance(15s);
    desk.idle.value = std::nullopt; // unknown is not active again
    desk.advance(15s);
    EXPECT_TRUE(desk.landed.empty());
    desk.idle.value = 1;
    desk.advance(15s);
    EXPECT_EQ(desk.landed.size(), 1u) << "the owner came back after an idle absence";
    // With no sit capsule left the polling ends. Had it gone on, the 120 s would have brought
    // eight more readings.
    const int asked = desk.idle.asked;
    desk.advance(120s);
    EXPECT_EQ(desk.idle.asked, asked);
    EXPECT_FALSE(desk.keeper->watchingIdle());
}

TEST(MacCapsules, AnIdleAbsenceNobodyWatchesAnyMoreIsForgotten)
{
    Desk desk;
    EXPECT_TRUE(desk.throwOne("a", term("first", 0, 1, {}, true)));
    desk.idle.value = 700;
    desk.advance(15s);
    ASSERT_TRUE(desk.keeper->breaks().isAway());
    (void)desk.keeper->answer(CapsuleCommand{CapsuleCommand::Verb::cancel, "first"});
    // Cancelling the last sit capsule ends the polling, so nobody would see the owner come back.
    // If the absence were kept, the first active reading after the second capsule arrived would
    // look like a return and land it at once.
    EXPECT_FALSE(desk.keeper->breaks().isAway());
    desk.idle.value = 0; // the owner is back, unseen
    desk.advance(60s);
    EXPECT_TRUE(desk.throwOne("b", term("second", 0, 1, {}, true)));
    desk.advance(15s);
    EXPECT_TRUE(desk.landed.empty()) << "the owner never left since the second capsule came";
}

TEST(MacCapsules, ASitCapsuleWithAPastTimeSetsNoAlarm)
{
    Desk desk;
    EXPECT_TRUE(desk.throwOne("a", term("sit", 0, 1, desk.now() - 100, true)));
    // This capsule waits for a return and not for its time. An alarm for a moment already past
    // would go off at once with nothing to land.
    EXPECT_FALSE(desk.keeper->alarmSet());
    EXPECT_TRUE(desk.throwOne("b", term("timed", 0, 1, desk.now() + 5000)));
    desk.screen.set(true);
    desk.advance(6000s);
    EXPECT_FALSE(desk.keeper->alarmSet()) << "a time past while locked waits for the unlock";
    EXPECT_LE(desk.clock.pending(), 1u) << "only the idle poll";
}

TEST(MacCapsules, ItemsThatCouldNotMoveAreTriedAgainLater)
{
    Desk desk;
    for (const int index : {0, 1})
        EXPECT_TRUE(desk.throwOne(QString::number(index), term("kap", index, 2, desk.now() + 10)));
    // Only the first pass fails, and only at item "1", when "0" has already been moved. The second
    // pass must bring "1" alone.
    int tries = 0;
    desk.keeper->onDue = [&](const CapsuleRecord&, const std::vector<CapsuleStore::Item>& items) {
        ++tries;
        for (const auto& [header, file] : items) {
            if (tries == 1 && header.name == "1")
                throw std::runtime_error("no room in Downloads");
            std::filesystem::remove(file);
            desk.landed.push_back({header.name});
        }
    };
    desk.advance(11s);
    EXPECT_EQ(desk.landed, (std::vector<std::vector<QString>>{{"0"}}));
    desk.advance(30s);
    EXPECT_EQ(tries, 1) << "no spinning on a folder that refuses";
    // Now 61 s have passed since the failed pass, while the 30 s before were not enough for a
    // retry.
    desk.advance(31s);
    EXPECT_EQ(desk.landed, (std::vector<std::vector<QString>>{{"0"}, {"1"}}));
    EXPECT_TRUE(desk.keeper->store().list().empty());
}

// A record that cannot land must not spin: no landing, no alarm due sooner than a normal retry.
TEST(MacCapsules, ARecordThatCannotBeTrustedNeverLandsAndSetsNoAlarm)
{
    for (const bool otherId : {true, false}) {
        Desk desk;
        // The file lies beside the desk's folder, where "../../" leads from the capsule's own
        // folder. Carrying the folder's name keeps it apart from the files of other desks.
        const std::string outside = desk.folder.filename().string() + "-outside.txt";
        std::ofstream(desk.folder.parent_path() / outside) << "not the store's";
        EXPECT_TRUE(desk.throwOne("a", term("kap", 0, 1, desk.now() + 1)));
        auto record = desk.keeper->store().list().front();
        if (otherId)
            record.id = "inna"; // as if it were the record of another capsule's folder
        else
            record.files.front().path = QString::fromStdString("../../" + outside);
        PrivateFile::write(Json::encode(record), desk.folder / "kap" / "kapsula.json");
        // A new keeper has to read the spoiled record from the disk.
        desk.start();
        // Ten seconds in small steps, well past the capsule's time. Events run after each step, so
        // an alarm that kept setting itself again would get its chance.
        for (int i = 0; i < 100; ++i)
            desk.advance(100ms);
        EXPECT_TRUE(desk.landed.empty()) << otherId;
        EXPECT_FALSE(desk.keeper->alarmSet()) << otherId;
        EXPECT_TRUE(std::filesystem::exists(desk.folder / "kap" / "0" / "a")) << "nothing of it was removed";
        EXPECT_EQ(test::contentOf(desk.folder.parent_path() / outside), "not the store's");
        // It lies outside the desk's folder, so the test clears it away itself.
        std::filesystem::remove(desk.folder.parent_path() / outside);
    }
}

// A capsule whose folder will not go stays due, and is tried again only after the usual wait.
TEST(MacCapsules, ACapsuleThatWillNotGoWaitsForTheRetry)
{
    namespace fs = std::filesystem;
    Desk desk;
    EXPECT_TRUE(desk.throwOne("a", term("kap", 0, 1, desk.now() + 1)));
    const fs::path record = desk.folder / "kap" / "kapsula.json";
    int passes = 0;
    bool held = false;
    // The first pass takes the items and then holds the record in place, so the keeper is left
    // with a capsule that it cannot remove.
    desk.keeper->onDue = [&](const CapsuleRecord&, const std::vector<CapsuleStore::Item>& items) {
        ++passes;
        for (const auto& [header, file] : items)
            fs::remove(file);
        if (passes == 1)
            held = holdInPlace(record, true);
    };
    for (int i = 0; i < 100; ++i)
        desk.advance(100ms);
    // Released before the skip below, so the folder can be removed in either case.
    const bool released = holdInPlace(record, false);
    if (!held || !released)
        GTEST_SKIP() << "this file system or these rights keep no file from being removed";
    EXPECT_EQ(passes, 1) << "no spinning on a capsule that will not go";
    // The first pass came about 1 s in. With the 10 s above this reaches 70 s, past the wait for a
    // retry.
    desk.advance(60s);
    EXPECT_EQ(passes, 2);
    EXPECT_FALSE(fs::exists(desk.folder / "kap"));
}

TEST(MacCapsules, ASleepToldOnlyAfterWakingStillCounts)
{
    Desk desk;
    EXPECT_TRUE(desk.throwOne("a", term("sit", 0, 1, {}, true)));
    desk.advance(400s);
    // Both edges arrive at the same moment, so the time between them is zero. Only the growth of
    // the suspended time shows that the owner was away for 400 s.
    desk.asleep += 400s; // those 400 s were spent suspended, and both edges come now
    desk.sleepEdge(true);
    desk.sleepEdge(false);
    EXPECT_EQ(desk.landed.size(), 1u);
}

TEST(MacCapsules, AnswersThePhonesCommands)
{
    Desk desk;
    // A command that could not be read is answered with the request to update the phone's app.
    EXPECT_EQ(desk.keeper->answer(std::nullopt).error, "Zaktualizuj Plivok na iPhonie");
    EXPECT_EQ(desk.keeper->answer(CapsuleCommand{CapsuleCommand::Verb::now, "nikt"}).error, "Tej kapsuły już nie ma");
    // An id that the store would refuse gets the same answer as an unknown one, and so does a
    // missing id.
    EXPECT_EQ(desk.keeper->answer(CapsuleCommand{CapsuleCommand::Verb::now, "../x"}).error, "Tej kapsuły już nie ma");
    EXPECT_EQ(desk.keeper->answer(CapsuleCommand{CapsuleCommand::Verb::now, std::nullopt}).error,
              "Tej kapsuły już nie ma");
    const auto unknown = desk.keeper->answer(CapsuleCommand{CapsuleCommand::Verb::cancel, "nikt"});
    // Cancelling what is already gone is no error, and the answer carries an empty list instead of
    // none at all.
    EXPECT_EQ(unknown.error, std::nullopt);
    EXPECT_EQ(unknown.capsules, std::vector<CapsuleTerm>{});

    EXPECT_TRUE(desk.throwOne("a", term("kap", 0, 1, desk.now() + 9000)));
    EXPECT_TRUE(desk.throwOne("b", term("inny", 0, 1, {}, true)));
    // Locked, so the released capsule cannot land at once and still shows in the answer with its
    // new term.
    desk.screen.set(true);
    const auto released = desk.keeper->answer(CapsuleCommand{CapsuleCommand::Verb::now, "kap"});
    ASSERT_TRUE(released.capsules);
    ASSERT_EQ(released.capsules->size(), 2u);
    EXPECT_EQ(released.capsules->front().capsule, "kap");
    // A release is stored as time 1, long past, so the capsule is due as soon as the owner is
    // present. That also puts it before the sit capsule in the list.
    EXPECT_EQ(released.capsules->front().at, 1.0);
    EXPECT_FALSE(released.capsules->front().sit);
    EXPECT_TRUE(desk.landed.empty()) << "locked";
    desk.screen.set(false);
    EXPECT_EQ(desk.landed, (std::vector<std::vector<QString>>{{"a"}})) << "at the unlock";
    const auto listed = desk.keeper->answer(CapsuleCommand{CapsuleCommand::Verb::list, std::nullopt});
    ASSERT_EQ(listed.capsules->size(), 1u);
    EXPECT_EQ(listed.capsules->front().capsule, "inny");
    (void)desk.keeper->answer(CapsuleCommand{CapsuleCommand::Verb::cancel, "inny"});
    EXPECT_TRUE(desk.keeper->store().list().empty());
    EXPECT_EQ(desk.landed.size(), 1u) << "cancelled, not landed";
}

TEST(MacCapsules, RefusesWhatCannotWait)
{
    Desk desk;
    // A text item has no file to store, so it is refused even with a valid term.
    EXPECT_FALSE(desk.keeper->keep(ReceivedItem{header("t"), std::nullopt, QString("tekst")}, term("kap", 0, 1, 5)));
    EXPECT_FALSE(desk.throwOne("a", term("a/b", 0, 1, 5)));
    ReceivedParcel parcel;
    parcel.items.push_back({staged("x"), "x", ItemKind::photo, 1});
    parcel.capsule = term("a/b", 0, 1, 5);
    // A refused single item gives false, but a refused parcel throws, so callers have to handle
    // the two differently.
    EXPECT_THROW(desk.keeper->keep(parcel), CapsuleStoreError);
}
