// Runs only inside avahi/netns.sh: a network namespace of its own, a private bus, and an Avahi daemon
// that the tests start and kill themselves.

#include "base/Clock.h"
#include "base/Log.h"
#include "platform/Advertiser.h"
#include "platform/AvahiSession.h"
#include "platform/Browser.h"

#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <net/if.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using namespace plivok;

namespace {

const QString type = "_vesmarick._tcp";

// The variables could be set in any shell, but the plivok0 interface has to exist as well. A
// missing variable is a null pointer, so each is tested before it is used.
bool insideOwnNamespace()
{
    const char* inside = std::getenv("PLIVOK_NETNS");
    const char* config = std::getenv("PLIVOK_AVAHI_CONFIG");
    return inside && std::string_view(inside) == "inside" && config && std::filesystem::exists(config)
           && if_nametoindex("plivok0") != 0;
}

// Owns one avahi-daemon process and can be started again after stop(), so that a test can play an
// outage. Destroying it stops a daemon that still runs.
class Daemon {
public:
    ~Daemon() { stop(); }

    void start()
    {
        // Appends, so the output of a daemon started again follows that of the first one instead
        // of replacing it.
        process_.setStandardOutputFile(QString::fromStdString((test::home() / "avahi.log").string()),
                                       QIODevice::Append);
        process_.setStandardErrorFile(QString::fromStdString((test::home() / "avahi.log").string()), QIODevice::Append);
        process_.start("avahi-daemon", {"--no-drop-root", "--no-chroot", "--no-rlimits", "-f",
                                        QString::fromLocal8Bit(std::getenv("PLIVOK_AVAHI_CONFIG"))});
        // Tells only that the process runs, not that it already answers on the bus; the tests
        // therefore wait for a state afterwards.
        ASSERT_TRUE(process_.waitForStarted());
    }

    // By its process id, the way a crash or an administrator takes it away.
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process_.processId()), SIGTERM);
        // Waits for the exit, because a QProcess cannot be started again while its old process
        // still runs.
        EXPECT_TRUE(test::waitFor([&] { return process_.state() == QProcess::NotRunning; }));
    }

private:
    QProcess process_;
};

class Avahi : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no daemon is started
        // outside the namespace.
        if (!insideOwnNamespace())
            GTEST_FAIL() << "run through tests/platform/avahi/netns.sh; never against the machine's own daemon";
    }

    // Points into found_, which each call fills anew: a pointer from an earlier call is no longer
    // valid after the next one. After a wait that ended in success, found_ still holds the list
    // that satisfied it.
    const FoundService* find(const QString& name)
    {
        found_ = browser_.services();
        for (const auto& service : found_)
            if (service.name == name)
                return &service;
        return nullptr;
    }

    SystemClock clock_;
    Daemon daemon_;
    // Stands before browser_, whose callback writes here, so it is built first and destroyed last.
    // In the same way daemon_ outlives the browser and is stopped after it.
    std::vector<std::pair<Browser::Change, QString>> heard_;
    Browser browser_{clock_, type, [this](Browser::Change change, const FoundService& service) {
                         heard_.emplace_back(change, service.name);
                     }};
    std::vector<FoundService> found_;
};

const TxtRecord desk = {{"id", "k1"}, {"mac", "m1"}, {"form", "desktop"}, {"hold", "1"}, {"cap", "1"}};

} // namespace

TEST_F(Avahi, AdvertisedServiceIsBrowsedWithItsRecordAndComesBackAfterTheDaemonRestarts)
{
    std::vector<Advertiser::State> states;
    Advertiser advertiser(clock_);
    // Published with no daemon there. The request is kept, not failed: the test publishes nothing
    // again, and still expects the service to be registered once the daemon runs.
    advertiser.publish({type, "Biurko", 4242, desk});
    EXPECT_EQ(advertiser.state(), Advertiser::State::noDaemon);
    EXPECT_FALSE(Advertiser::explain(advertiser.state()).isEmpty()) << "the owner is told why nobody finds us";
    EXPECT_EQ(browser_.state(), Browser::State::noDaemon);

    daemon_.start();
    ASSERT_TRUE(test::waitFor([&] { return advertiser.state() == Advertiser::State::registered; }));
    ASSERT_TRUE(test::waitFor([&] {
        const auto* seen = find("Biurko");
        // Two interfaces times two families make four. Addresses come in one by one, so the entry
        // can be there before it is complete.
        return seen && seen->addresses.size() >= 4;
    }));
    ASSERT_EQ(found_.size(), 1u) << "two interfaces and two families give one entry";
    const auto& seen = found_[0];
    EXPECT_EQ(seen.port, 4242);
    EXPECT_EQ(seen.txt, desk);
    // Both links of the pair join one network, so either address may answer on either interface.
    const QStringList host = {"10.77.0.1", "10.77.0.2", "fd77::1", "fd77::2"};
    std::set<int> links;
    std::set<bool> families;
    for (const auto& address : seen.addresses) {
        EXPECT_TRUE(host.contains(address.address)) << address.address.toStdString();
        links.insert(address.interfaceIndex);
        families.insert(address.address.contains(':'));
    }
    // The sets fold repeated links and families together, so this asks that both interfaces and
    // both families occur, whatever the pairing.
    EXPECT_EQ(links, (std::set<int>{int(if_nametoindex("plivok0")), int(if_nametoindex("plivok1"))}));
    EXPECT_EQ(families, (std::set<bool>{false, true}));

    // A new record reaches the browser through its live resolver, without a new registration.
    Advertiser::State lowest = advertiser.state();
    auto laptop = desk;
    laptop["form"] = "laptop";
    advertiser.setTxt(laptop);
    ASSERT_TRUE(test::waitFor([&] {
        // Looked at on each poll: a state other than registered that is met on the way stays in
        // this variable and fails the check after the wait.
        if (advertiser.state() != Advertiser::State::registered)
            lowest = advertiser.state();
        const auto* now = find("Biurko");
        return now && now->txt == laptop;
    }));
    EXPECT_EQ(lowest, Advertiser::State::registered);

    daemon_.stop();
    ASSERT_TRUE(test::waitFor([&] {
        return browser_.state() == Browser::State::noDaemon && advertiser.state() == Advertiser::State::noDaemon;
    }));
    EXPECT_TRUE(browser_.services().empty());
    // Losing the daemon is announced as a removal too, so a listener that follows the changes
    // alone does not keep a stale entry.
    EXPECT_EQ(heard_.back(), std::make_pair(Browser::Change::removed, QString("Biurko")));

    daemon_.start();
    ASSERT_TRUE(test::waitFor([&] {
        // No call was made to the advertiser since the daemon went, so it has to register again by
        // itself, and with the record set last, not the one first published.
        const auto* back = find("Biurko");
        return back && back->txt == laptop && advertiser.state() == Advertiser::State::registered;
    }));
    EXPECT_EQ(browser_.state(), Browser::State::browsing);
}

TEST_F(Avahi, ATakenNameGivesWayAndAWithdrawnServiceGoes)
{
    daemon_.start();
    Advertiser first(clock_);
    Advertiser second(clock_);
    first.publish({type, "Biurko", 4242, desk});
    // The first must be registered before the second asks for the name; otherwise either of them
    // could be the one to give way.
    ASSERT_TRUE(test::waitFor([&] { return first.state() == Advertiser::State::registered; }));
    second.publish({type, "Biurko", 4343, desk});
    ASSERT_TRUE(test::waitFor([&] { return second.state() == Advertiser::State::registered; }));
    EXPECT_EQ(first.name(), "Biurko");
    EXPECT_EQ(second.name(), "Biurko #2");
    ASSERT_TRUE(test::waitFor([&] { return find("Biurko") && find("Biurko #2"); }));
    // The port shows that the renamed entry is the second service and not the first under another
    // name.
    EXPECT_EQ(find("Biurko #2")->port, 4343);

    first.withdraw();
    EXPECT_EQ(first.state(), Advertiser::State::idle);
    ASSERT_TRUE(test::waitFor([&] { return !find("Biurko"); }));
    EXPECT_TRUE(find("Biurko #2"));
}

// The session asks for a missing daemon every few seconds; the log tells of the outage once, when it
// begins, and once when the daemon is back, each time it goes.
TEST(AvahiOutage, IsLoggedOnceWhenItBeginsAndOnceWhenItEnds)
{
    // This test has no fixture, and so no SetUp to make the check for it.
    if (!insideOwnNamespace())
        GTEST_FAIL() << "run through tests/platform/avahi/netns.sh; never against the machine's own daemon";
    std::vector<std::pair<Log::Level, QString>> lines;
    // Stands before the session is made, so that its first line is caught. Other categories are
    // left out, as the tests below count lines.
    const Log::Capture capture([&](Log::Level level, QStringView category, QStringView message) {
        if (category == u"avahi")
            lines.emplace_back(level, message.toString());
    });
    // Moves only when told to, so the session's waits between attempts cost no real time.
    ManualClock clock;
    Daemon daemon;
    AvahiSession session(clock, [] {});
    // Four rounds let 40 seconds pass for the session in about 200 ms of real time. Events are
    // handled in between, since answers from the bus arrive through the event loop.
    const auto tries = [&] {
        for (int i = 0; i < 4; ++i) {
            clock.advance(std::chrono::seconds{10});
            // Time for the daemon's bus, were it there, to answer.
            for (QDeadlineTimer until(50); !until.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    };
    session.start();
    tries();
    // One line after four rounds: the attempts that follow the first failure add nothing to the
    // log.
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].first, Log::Level::warning);

    daemon.start();
    ASSERT_TRUE(test::waitFor([&] {
        // The clock is moved inside the condition, as the session would otherwise not come to its
        // next attempt while the daemon is starting up.
        clock.advance(std::chrono::seconds{10});
        return session.status() == AvahiSession::Status::running;
    }));
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1].first, Log::Level::notice);

    daemon.stop();
    ASSERT_TRUE(test::waitFor([&] { return session.status() != AvahiSession::Status::running; }));
    tries();
    // The third line shows that the return of the daemon made the session ready to report a new
    // outage, again once for all four rounds.
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[2].first, Log::Level::warning);
}
