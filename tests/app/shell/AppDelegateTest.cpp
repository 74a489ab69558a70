/*
 * Runs an AppDelegate on fakes that write what they are told into one shared Journal, so the tests
 * compare whole sequences and not single effects. A test fills in a Launch, calls make() and
 * start(), and then compares the journal, often clearing it between steps so that a comparison
 * covers only what came since. Timed steps move when the manual clock is advanced, and links
 * queued for a later turn of the event loop arrive in settle(). The quit is tested by resetting
 * the delegate while the Launch, and with it the journal, lives on.
 */
#include "app/shell/AppDelegate.h"

#include "tests/support/Freed.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <latch>
#include <semaphore>
#include <thread>

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;

namespace {

// Every call the start-up makes, in the order it made them.
using Journal = std::vector<std::string>;

// Its making and its end are journalled too, which is how the tests see that the hub comes first
// at the start and goes last at the quit. The journal is held by reference and has to outlive the
// hub.
struct FakeHub : ShellHub {
    Journal& journal;
    explicit FakeHub(Journal& j) : journal(j) { journal.push_back("hub"); }
    ~FakeHub() override { journal.push_back("hub gone"); }
    void startStation(bool) override { journal.push_back("station start"); }
    void startPostbox() override { journal.push_back("postbox start"); }
    void open(const QString& link) override { journal.push_back("open " + link.toStdString()); }
    void endWork() override
    {
        journal.push_back("work ended");
        workEnded.release();
    }
    // Starts empty and is released by endWork, so a task on another thread can block until the hub
    // has been told. A binary semaphore is only sure to hold one release, so endWork may come once
    // unless something acquires in between.
    std::binary_semaphore workEnded{0};
};

// The constructor writes "icon hidden" or "icon shown", setItemVisible writes "icon visible" or
// "icon invisible". The different words tell an icon that was built visible from one that was
// revealed later.
struct FakeStatusBar : ShellStatusBar {
    Journal& journal;
    FakeStatusBar(Journal& j, bool hidden) : journal(j) { journal.push_back(hidden ? "icon hidden" : "icon shown"); }
    ~FakeStatusBar() override { journal.push_back("icon gone"); }
    void setItemVisible(bool visible) override { journal.push_back(visible ? "icon visible" : "icon invisible"); }
    void setWelcome(ShellWelcome* welcome) override { journal.push_back(welcome ? "welcome set" : "welcome cleared"); }
    void openPopover() override { journal.push_back("popover"); }
    std::optional<QRect> iconFrame() const override { return QRect(10, 0, 24, 24); }
    // Not journalled, so a highlight does not disturb the expected sequences.
    void highlight(bool) override {}
};

// Only show() is journalled. onFinish comes from the base, and a test calls it directly to play
// the owner closing the cards.
struct FakeWelcome : ShellWelcome {
    Journal& journal;
    explicit FakeWelcome(Journal& j) : journal(j) {}
    void show() override { journal.push_back("welcome show"); }
};

// Answers decide() with the one decision it was given and writes down whether the question came
// after a handoff.
struct FakeFirstRun : ShellFirstRun {
    Journal& journal;
    Decision decision;
    FakeFirstRun(Journal& j, Decision d) : journal(j), decision(d) {}
    Decision decide(bool afterHandoff) override
    {
        journal.push_back(afterHandoff ? "decide after hello" : "decide");
        return decision;
    }
    void markDone() override { journal.push_back("done"); }
    // Both callbacks are ignored. The making of the window gets an entry of its own because the
    // delegate makes it during the start and shows it later, on the clock.
    std::unique_ptr<ShellWelcome> makeWindow(std::function<std::optional<QRect>()>, std::function<void(bool)>) override
    {
        journal.push_back("welcome window");
        return std::make_unique<FakeWelcome>(journal);
    }
};

// Reports every link as handled; which links come here at all is the delegate's choice, and that
// is what the tests look at.
struct FakeConsole : ShellConsole {
    Journal& journal;
    explicit FakeConsole(Journal& j) : journal(j) {}
    bool handleLink(const QString& link) override
    {
        journal.push_back("console " + link.toStdString());
        return true;
    }
    void stop() override { journal.push_back("console stopped"); }
};

// The member order matters: app stands last and is destroyed first, while the journal, clock and
// console that it and its fakes use are still alive. The fakes write to the journal even from
// their destructors. The callables in make() capture this, so a Launch has to stay where it is
// once make() has run.
struct Launch {
    ManualClock clock;
    Journal journal;
    // Read when the delegate asks, not when make() runs, so install and firstRun have to be right
    // by the time of start(). An empty firstRun makes the factory return no first run at all.
    bool install = false;
    std::optional<ShellFirstRun::Decision> firstRun;
    FakeConsole console{journal};
    std::unique_ptr<AppDelegate> app;

    // Builds the delegate without starting it, which lets a test open links before start().
    // Without a console the delegate gets a null pointer in its place.
    void make(QStringList arguments = {"plivok"}, bool withConsole = true)
    {
        app = std::make_unique<AppDelegate>(AppDelegate::Parts{
            .clock = clock,
            .arguments = std::move(arguments),
            .needsInstall = [this] { return install; },
            .makeInstaller =
                [this] {
                    struct Window : ShellInstaller {
                        Journal& journal;
                        explicit Window(Journal& j) : journal(j) {}
                        void show() override { journal.push_back("installer show"); }
                        void bringForward() override { journal.push_back("installer forward"); }
                    };
                    journal.push_back("installer");
                    return std::make_unique<Window>(journal);
                },
            .makeHub = [this] { return std::make_unique<FakeHub>(journal); },
            .makeStatusBar = [this](ShellHub&,
                                    bool hidden) { return std::make_unique<FakeStatusBar>(journal, hidden); },
            .makeFirstRun = [this](ShellHub&) -> std::unique_ptr<ShellFirstRun> {
                if (!firstRun)
                    return nullptr;
                return std::make_unique<FakeFirstRun>(journal, *firstRun);
            },
            .console = withConsole ? &console : nullptr,
            .waitForPredecessor = [this](pid_t pid, Duration timeout) -> Task<void> {
                // The timeout is written in whole seconds, so the journal shows the limit the
                // delegate chose, "up to 6 s" for instance.
                journal.push_back("wait for " + std::to_string(pid) + " up to "
                                  + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count())
                                  + " s");
                // The pretended predecessor takes one second of the manual clock to go, whatever
                // the timeout. Until a test advances that second, the handoff stands still.
                co_await clock.sleep(1s);
            },
            .detachDiskImage = [this](std::filesystem::path volume) -> Task<void> {
                // Ends without waiting on the clock, so the entry falls into the same advance as
                // the step before it.
                journal.push_back("detach " + volume.string());
                co_return;
            },
            .activate = [this] { journal.push_back("activate"); },
        });
    }

    // Lets queued turns of the event loop run.
    void settle() { QCoreApplication::processEvents(); }
};

} // namespace

TEST(AppDelegate, StartsInItsOrder)
{
    using D = ShellFirstRun::Decision;
    struct Case {
        const char* name;
        std::optional<D> firstRun;
        Journal expected;
    };
    // "station start" is missing only from the last row, where a card is due and the permissions
    // were not asked yet. In the third row they were not asked either, but with no card due there
    // is nothing to wait for. "done" is written only when no step is left and the first run was
    // not marked before.
    const Case cases[] = {
        {"no first run", std::nullopt, {"hub", "icon shown", "station start", "postbox start"}},
        {"first run finished before",
         D{.done = true, .permissionsAsked = true, .hasStep = false},
         {"hub", "icon shown", "decide", "station start", "postbox start"}},
        {"nothing due but never marked done",
         D{.done = false, .permissionsAsked = false, .hasStep = false},
         {"hub", "icon shown", "decide", "done", "station start", "postbox start"}},
        {"a card due, permissions asked before",
         D{.done = false, .permissionsAsked = true, .hasStep = true},
         {"hub", "icon shown", "decide", "welcome window", "welcome set", "station start", "postbox start"}},
        {"a card due, the listener waits for the permissions step",
         D{.done = false, .permissionsAsked = false, .hasStep = true},
         {"hub", "icon shown", "decide", "welcome window", "welcome set", "postbox start"}},
    };
    for (const auto& [name, firstRun, expected] : cases) {
        Launch launch;
        launch.firstRun = firstRun;
        launch.make();
        launch.app->start();
        EXPECT_EQ(launch.journal, expected) << name;

        // Half a second later the welcome window shows, when there is one; a normal start opens nothing.
        launch.journal.clear();
        // 499 ms with nothing and then one more pins the delay at exactly 500 ms; a window that
        // showed early would fail the first check.
        launch.clock.advance(499ms);
        EXPECT_TRUE(launch.journal.empty()) << name;
        launch.clock.advance(1ms);
        EXPECT_EQ(launch.journal, firstRun && firstRun->hasStep ? Journal{"welcome show"} : Journal{}) << name;
    }
}

TEST(AppDelegate, AnInstallingStartMakesOnlyTheInstallerAndHoldsLinks)
{
    Launch launch;
    launch.install = true;
    launch.make();
    // One link for the console and one for the hub before the start, one more after it: none may
    // reach the journal.
    launch.app->open({"vesmarick://reruvu/x", "vesmarick://card/1"});
    launch.app->start();
    launch.app->open({"vesmarick://card/2"});
    launch.settle();
    // Ten seconds is well past the delays a normal start uses, so a step that was wrongly put on
    // the clock would show by now.
    launch.clock.advance(10s);
    EXPECT_EQ(launch.journal, (Journal{"installer", "installer show"}));

    // Another installing start hands over to this one, which comes forward and still acts on no link.
    launch.journal.clear();
    // Either value of the flag brings the installer forward, with or without links.
    launch.app->startedAgain({}, false);
    launch.app->startedAgain({"vesmarick://card/3"}, true);
    launch.settle();
    EXPECT_EQ(launch.journal, (Journal{"installer forward", "installer forward"}));
}

TEST(AppDelegate, HeldLinksComeAfterThePostboxStartsAndBeforeTheFinish)
{
    Launch launch;
    launch.make();
    // The console link stands in the middle on purpose: it overtakes the first one. The last link
    // has its scheme in capitals, so it is no console link and goes to the hub.
    launch.app->open({"vesmarick://card/1", "vesmarick://reruvu/login", "VESMARICK://reruvu/x"});
    launch.app->start();
    // The console takes its link at once; every other link waits for a later turn, in order.
    EXPECT_EQ(launch.journal,
              (Journal{"hub", "icon shown", "station start", "postbox start", "console vesmarick://reruvu/login"}));
    launch.settle();
    // The entries of the start are still in the journal, so only the last two are compared.
    EXPECT_EQ(std::vector(launch.journal.end() - 2, launch.journal.end()),
              (Journal{"open vesmarick://card/1", "open VESMARICK://reruvu/x"}));

    launch.journal.clear();
    launch.app->open({"vesmarick://card/3"});
    launch.settle();
    EXPECT_EQ(launch.journal, Journal{"open vesmarick://card/3"});
}

TEST(AppDelegate, ConsoleLinksAreDroppedWithoutAConsole)
{
    Launch launch;
    launch.make({"plivok"}, false);
    launch.app->start();
    launch.journal.clear();
    // The console link must not fall through to the hub as an ordinary one; only the card is
    // opened.
    launch.app->open({"vesmarick://reruvu/login", "vesmarick://card/1"});
    launch.settle();
    EXPECT_EQ(launch.journal, Journal{"open vesmarick://card/1"});
}

// The tray shows the console and the console stands on the hub's key store: at the quit the tray goes
// first, then the console ends, and the hub goes last.
TEST(AppDelegate, QuittingEndsTheConsoleBeforeTheHub)
{
    for (const bool withConsole : {true, false}) {
        Launch launch;
        launch.make({"plivok"}, withConsole);
        launch.app->start();
        launch.journal.clear();
        // Resetting the delegate is the quit. The console belongs to the Launch, so it is only
        // told to stop, and no entry speaks of its end.
        launch.app.reset();
        const Journal expected = withConsole ? Journal{"icon gone", "work ended", "console stopped", "hub gone"}
                                             : Journal{"icon gone", "work ended", "hub gone"};
        EXPECT_EQ(launch.journal, expected) << withConsole;
    }
}

TEST(AppDelegate, QuittingLetsThePoolFinishWithTheHubBeforeItGoes)
{
#ifndef PLIVOK_TEST_ASAN
    GTEST_SKIP() << "only the address sanitizer sees work run on freed memory";
#else
    Launch launch;
    launch.make();
    launch.app->start();
    // The cast holds because makeHub builds nothing but a FakeHub.
    const auto* hub = static_cast<const FakeHub*>(launch.app->hub());
    // Keeps the pool's task waiting until the tray icon is freed, which is the first step of the
    // quit. From then on the quit has to wait for the task before it lets the hub go; otherwise
    // the task reads the hub's journal reference from freed memory and the sanitizer reports it.
    std::latch slow{1};
    // Work on the program's pool that reads the hub, held as a slow disk holds it until the quit is
    // under way.
    QThreadPool::globalInstance()->start([hub, &slow] {
        slow.wait();
        EXPECT_FALSE(hub->journal.empty());
    });
    // The pointer is taken before the quit begins, as the delegate is gone by the time the thread
    // would ask.
    std::jthread diskBack([icon = launch.app->statusBar(), &slow] {
        test::waitUntilFreed(icon);
        slow.count_down();
    });
    launch.app.reset();
    // The thread and the task both use slow by reference, so both have to be over before it goes
    // out of scope.
    diskBack.join();
    QThreadPool::globalInstance()->waitForDone();
#endif
}

// A folder being packed on the pool gives up when the hub is told, so the quit's wait for the pool comes
// after that word, not after the whole archive.
TEST(AppDelegate, QuittingTellsTheHubsLongWorkToEndBeforeItWaitsForThePool)
{
    Launch launch;
    launch.make();
    launch.app->start();
    auto* hub = static_cast<FakeHub*>(launch.app->hub());
    // Written on a pool thread and read on this one.
    std::atomic<bool> toldInTime = false;
    // The limit turns a wrong order into a failure and not a hang: if the quit waited for the pool
    // first, the task would give up after 60 seconds and leave false behind.
    QThreadPool::globalInstance()->start(
        [hub, &toldInTime] { toldInTime = hub->workEnded.try_acquire_for(std::chrono::seconds(60)); });
    launch.app.reset();
    // Can be read right after the reset only because the quit has waited for the pool, so the task
    // has already stored its answer.
    EXPECT_TRUE(toldInTime);
}

TEST(AppDelegate, KnowsConsoleLinksByTheirExactSchemeAndHost)
{
    // Scheme and host are compared with their case, and the host as a whole, so "reruvux" is
    // another host. A user, a port, a path or a query does not matter. Without the two slashes
    // there is no host, and the link is not the console's.
    const std::pair<const char*, bool> cases[] = {
        {"vesmarick://reruvu", true},
        {"vesmarick://reruvu/klucz?x=1", true},
        {"vesmarick://ola@reruvu:8/x", true},
        {"VESMARICK://reruvu", false},
        {"vesmarick://Reruvu", false},
        {"vesmarick:reruvu", false},
        {"vesmarick://reruvux", false},
        {"reruvu", false},
        {"", false},
    };
    for (const auto& [link, console] : cases)
        EXPECT_EQ(AppDelegate::isConsoleLink(QString::fromLatin1(link)), console) << link;
}

TEST(AppDelegate, FinishesAHandoff)
{
    {
        // The icon stays hidden until the predecessor has gone; then the image goes, and the menu opens.
        Launch launch;
        // The wait for the predecessor holds back only the icon, the image and the menu; the hub,
        // station and postbox start without it.
        launch.make({"plivok", "--powitanie", "--poprzednik", "812", "--obraz", "/media/ola/Plivok"});
        launch.app->start();
        EXPECT_EQ(launch.journal,
                  (Journal{"hub", "icon hidden", "station start", "postbox start", "wait for 812 up to 6 s"}));
        launch.journal.clear();
        launch.clock.advance(1s);
        EXPECT_EQ(launch.journal, (Journal{"icon visible", "detach /media/ola/Plivok"}));
        launch.journal.clear();
        // 149 ms and then one more put the menu exactly 150 ms after the icon and the image are
        // dealt with.
        launch.clock.advance(149ms);
        EXPECT_TRUE(launch.journal.empty());
        launch.clock.advance(1ms);
        EXPECT_EQ(launch.journal, (Journal{"activate", "popover"}));
    }
    {
        // Without a predecessor or an image the icon shows at once; a welcome window wins over the menu.
        Launch launch;
        launch.firstRun = ShellFirstRun::Decision{.done = false, .permissionsAsked = false, .hasStep = true};
        // No predecessor means no wait, so "icon visible" already falls into start(). The station
        // is missing because a card is due and the permissions were not asked.
        launch.make({"plivok", "--powitanie"});
        launch.app->start();
        EXPECT_EQ(launch.journal, (Journal{"hub", "icon hidden", "decide after hello", "welcome window", "welcome set",
                                           "postbox start", "icon visible"}));
        launch.journal.clear();
        // After a handoff the welcome window comes at 150 ms, not at the 500 ms of a normal start,
        // and no "popover" follows it.
        launch.clock.advance(150ms);
        EXPECT_EQ(launch.journal, Journal{"welcome show"});
    }
}

TEST(AppDelegate, TheFinishedFirstRunLetsGoOfItsWindowAndMayOpenTheMenu)
{
    Launch launch;
    launch.firstRun = ShellFirstRun::Decision{.done = false, .permissionsAsked = true, .hasStep = true};
    launch.make();
    launch.app->start();
    launch.journal.clear();
    // An assertion, because the next line goes through the pointer.
    ASSERT_NE(launch.app->welcome(), nullptr);
    // True asks for the menu. The tray is told that the window is gone before the program is
    // activated and the popover opens, and welcome() is null as soon as the call returns.
    launch.app->welcome()->onFinish(true);
    EXPECT_EQ(launch.app->welcome(), nullptr);
    EXPECT_EQ(launch.journal, (Journal{"welcome cleared", "activate", "popover"}));
    launch.settle();
}

TEST(AppDelegate, ASecondStartWithoutATrayOpensTheMenu)
{
    Launch launch;
    launch.make();
    launch.app->start();
    launch.journal.clear();
    // With true a second start without links does nothing. With false it opens the menu, unless it
    // brings a link: then the link alone is opened, so the journal has one "popover" for the two
    // calls.
    launch.app->startedAgain({}, true);
    EXPECT_TRUE(launch.journal.empty());
    launch.app->startedAgain({}, false);
    launch.app->startedAgain({"vesmarick://card/1"}, false);
    launch.settle();
    EXPECT_EQ(launch.journal, (Journal{"popover", "open vesmarick://card/1"}));
}
