/*
 * Drives the panel that announces arrivals, first alone and then through a whole status bar, on a
 * clock that the tests advance by hand. A notice goes in through show() or showNotice(); the panel
 * keeps it as current() until it expires or is closed, while the stage holds the words a little
 * longer so they can withdraw. The timing tests therefore step to just before and just after a
 * limit and compare the two. Button presses end up as recorded strings, and the menu and console
 * only remember whether they are open.
 */
#include "app/statusbar/ArrivalPanel.h"
#include "tests/app/statusbar/Desk.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace plivok;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Turns each of these calls into one short string, so a test can compare what was called and in
// what order. Paths are cut to their file name, and the flag of downloadsSettings becomes "allow"
// for true and "free" for false.
struct Recorded final : NoticeActions {
    std::vector<std::string> done;
    void copy(const Arrival& arrival) override { done.push_back("copy " + arrival.name.toStdString()); }
    void open(const fs::path& file) override { done.push_back("open " + file.filename().string()); }
    void reveal(const fs::path& file) override { done.push_back("reveal " + file.filename().string()); }
    void downloadsSettings(bool permissions) override { done.push_back(permissions ? "allow" : "free"); }
    void showSession(const PlivSession& session) override { done.push_back("session " + session.id.toStdString()); }
};

// Describes an icon centred on iconX in a 24-point strip along the top of a 1280 by 800 screen.
// The anchor is 22 wide, hence the 11: iconX 1200 gives an anchor from 1189 to 1211.
PlacementRequest topRight(double iconX)
{
    PlacementRequest where;
    where.anchor = {iconX - 11, 0, 22, 24};
    where.screen = {0, 0, 1280, 800};
    where.available = {0, 24, 1280, 776};
    return where;
}

// Each call makes a new id, so two photos count as different arrivals; keep the returned value
// when a test has to name the same one again. The file lies in /d, the folder that Panel gives as
// downloads.
Arrival photo()
{
    return {QUuid::createUuid(), QStringLiteral("IMG_1.jpg"), ItemKind::photo, fs::path{"/d/IMG_1.jpg"}, {}, {}};
}

PlivSession session(const char* folder)
{
    PlivSession out;
    out.id = QStringLiteral("s1");
    out.folder = QString::fromUtf8(folder);
    out.prompt = QStringLiteral("x");
    return out;
}

// A panel with its surroundings under the test's control. The lambdas read the members when they
// are called, so reduced, incoming and listed may change after construction. They capture this, so
// a Panel must stay where it was built, and panel is declared last so that it is destroyed before
// the members they read.
struct Panel {
    ManualClock clock;
    Recorded actions;
    bool reduced = false;
    std::optional<IncomingNow> incoming;
    std::vector<QUuid> listed;
    ArrivalPanel panel{{clock, actions,
                        [this] {
                            NoticeWords::Context context;
                            context.inClipboard = listed;
                            context.downloads = "/d";
                            context.progress = incoming;
                            return context;
                        },
                        [this] { return reduced; }, nullptr}};

    // Moves time first and then lets Qt deliver whatever the clock's callbacks may have posted; a
    // check made between the two could still see the older state.
    void advance(Duration by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
    }
    // True while either layer still has something: current() empties as soon as the notice ends,
    // the stage only after its words have withdrawn.
    [[nodiscard]] bool drawn() const { return panel.current() || const_cast<ArrivalPanel&>(panel).stage().notice(); }
};

} // namespace

TEST(ArrivalPanel, AnArrivalHangsUnderTheIconAndGoesAfterFiveSeconds)
{
    Panel p;
    p.panel.show({photo()}, topRight(1200));
    ASSERT_TRUE(p.panel.window());
    // Announcing something must not take the keyboard away from the program in use.
    EXPECT_TRUE(p.panel.window()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Far right on the screen: the pill opens to the left and the window's left edge is 362 to the left.
    EXPECT_EQ(p.panel.window()->position(), QPoint(1200 - 362, 24));
    EXPECT_EQ(p.panel.stage().anchor(), 362);
    EXPECT_EQ(p.panel.stage().toward(), -1);

    // The pill follows the bead only after a moment.
    p.advance(150ms);
    EXPECT_EQ(p.panel.stage().ooze(), 0);
    p.advance(1500ms);
    EXPECT_NEAR(p.panel.stage().shape().fall, 1, 0.01);
    EXPECT_NEAR(p.panel.stage().ooze(), 1, 0.01);
    // 150 + 1500 + 3400 = 5050 ms since show(), just past the five seconds.
    p.advance(3400ms);
    EXPECT_FALSE(p.panel.current());
    EXPECT_TRUE(p.panel.stage().notice()); // the words withdraw first
    p.advance(600ms);
    EXPECT_FALSE(p.panel.stage().notice());
    EXPECT_FALSE(p.panel.window()->isVisible());
}

TEST(ArrivalPanel, ANewerNoticeTakesOverInPlaceAndKeepsItsOwnTime)
{
    Panel p;
    p.panel.show({photo()}, topRight(600));
    p.advance(2000ms);
    const auto at = p.panel.window()->position();
    // The request now names an icon at 100 instead of 600, which a panel already on screen
    // ignores.
    p.panel.show({ParcelNotice{photo(), 2, "Ania", false}}, topRight(100));
    EXPECT_EQ(p.panel.window()->position(), at); // not placed again
    p.advance(50ms);
    EXPECT_GT(p.panel.stage().shape().bump, 0.1); // the bead pulses once
    // This is 6.05 s after the arrival but only 4.05 s after the parcel, so a timer left over from
    // the first notice would already have closed the panel.
    p.advance(4000ms);
    EXPECT_TRUE(p.panel.current()); // 5 s after the parcel, not after the arrival
    p.advance(1000ms);
    EXPECT_FALSE(p.panel.current());
}

TEST(ArrivalPanel, StandingNoticesStayAndIgnoreHovering)
{
    Panel p;
    p.panel.show({photo()}, topRight(600));
    // A shortfall has no time limit. It replaces a timed photo here, so the photo's five seconds
    // must end with the photo, and the pointer leaving must not start a new wait.
    p.panel.show({ReceiveShortfall{ItemKind::video, 1, 5'000'000'000, 1'000'000}}, topRight(600));
    p.panel.stage().hover(true);
    p.panel.stage().hover(false);
    p.advance(60s);
    EXPECT_TRUE(p.panel.current());
    p.panel.dismiss();
    p.advance(1s);
    EXPECT_FALSE(p.drawn());
}

TEST(ArrivalPanel, HoveringKeepsATimedNoticeUntilThePointerLeaves)
{
    Panel p;
    p.panel.show({session("/src/sklep")}, topRight(600));
    p.advance(1s);
    p.panel.stage().hover(true);
    p.advance(30s);
    EXPECT_TRUE(p.panel.current());
    // Leaving starts a fresh wait of about 2.5 s instead of resuming the old one: only 1 s had
    // passed before the hover, so a resumed timer would hold the notice for 4 s more. The steps of
    // 2400 and 200 ms close in on that limit.
    p.panel.stage().hover(false);
    p.advance(2400ms);
    EXPECT_TRUE(p.panel.current());
    p.advance(200ms);
    EXPECT_FALSE(p.panel.current());
}

TEST(ArrivalPanel, ATransferThatEndsInAnArrivalFallsIntoItWithoutHiding)
{
    Panel p;
    // Receiving{} carries no progress itself; the panel asks the context for it, so incoming has
    // to be set before show().
    p.incoming = IncomingNow{"IMG_2.mov", ItemKind::video, 0.5, "", std::nullopt};
    p.panel.show({Notice::Receiving{}}, topRight(600));
    p.advance(1s);
    EXPECT_NEAR(p.panel.stage().shape().fill, 0.5, 0.01);
    EXPECT_NEAR(p.panel.stage().shape().fall, 0, 0.01);
    EXPECT_EQ(p.panel.stage().title(), "IMG_2.mov");

    // The words keep the last progress after the transfer is gone.
    p.incoming.reset();
    p.panel.progressChanged(std::nullopt);
    EXPECT_EQ(p.panel.stage().title(), "IMG_2.mov");
    p.panel.endReceiving();
    // 200 ms is still inside the 0.32 s of grace after the end, so the photo finds the bead
    // hanging and only has to let it fall.
    p.advance(200ms);
    p.panel.show({photo()}, topRight(600));
    p.advance(2s);
    EXPECT_TRUE(p.panel.current());
    EXPECT_LT(p.panel.stage().shape().bump, 0.01); // fell from hanging: no pulse

    // Without a newer notice the panel begins to hide 0.32 s after the end.
    p.panel.show({Notice::Receiving{}}, topRight(600));
    p.panel.endReceiving();
    p.advance(310ms);
    EXPECT_NEAR(p.panel.stage().ooze(), 1, 0.05);
    p.advance(100ms);
    EXPECT_LT(p.panel.stage().ooze(), 1);
}

TEST(ArrivalPanel, AStatusLinePastTheLimitGoesOnBelowAndKeepsItsEnd)
{
    Panel p;
    const auto first = photo();
    // Two ids to match the parcel's count of 2: the first arrival's own, and a made-up one for the
    // item that the notice does not carry.
    p.listed = {first.id, QUuid::createUuid()};
    p.panel.show({ParcelNotice{first, 2, QStringLiteral("Z iPhone'a"), true}}, topRight(1200));
    p.advance(1s);
    ASSERT_TRUE(p.panel.window());
    QQuickItem* subtitle = nullptr;
    // Walks the item tree for a visible item whose text holds the word; items without a text
    // property give an empty string and are passed over. It is a std::function because the walk
    // has to call itself by name.
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        if (item->isVisible() && item->property("text").toString().contains(u"schowku"))
            subtitle = item;
        for (auto* child : item->childItems())
            visit(child);
    };
    visit(p.panel.window()->contentItem());
    ASSERT_NE(subtitle, nullptr);
    EXPECT_TRUE(subtitle->property("text").toString().endsWith(u"Ctrl+V"));
    // The text property keeps the full string even when the drawn line is cut, so the ending
    // checked above proves nothing about the screen; truncated does.
    EXPECT_FALSE(subtitle->property("truncated").toBool()) << "the paste shortcut is cut off";
    EXPECT_LE(p.panel.stage().pillSize().width(), 300);
}

TEST(ArrivalPanel, ButtonsActAndTheCopyClosesAMomentLater)
{
    Panel p;
    p.panel.show({photo()}, topRight(600));
    ASSERT_EQ(p.panel.stage().noticeWords().buttons.size(), 2U);
    p.panel.stage().press(0); // Kopiuj
    EXPECT_EQ(p.actions.done, std::vector<std::string>{"copy IMG_1.jpg"});
    // A copy does not close the panel at once: the buttons drop from two to one, and the notice
    // ends between 800 and 1000 ms after the press.
    EXPECT_EQ(p.panel.stage().noticeWords().buttons.size(), 1U);
    p.advance(800ms);
    EXPECT_TRUE(p.panel.current());
    p.advance(200ms);
    EXPECT_FALSE(p.panel.current());

    p.panel.show({photo()}, topRight(600));
    // A tap on the pill reveals the file and, unlike the copy, ends the notice immediately.
    p.panel.stage().tap();
    EXPECT_EQ(p.actions.done.back(), "reveal IMG_1.jpg");
    EXPECT_FALSE(p.panel.current());
}

TEST(ArrivalPanel, EachButtonDoesItsJobThenTheNoticeGoes)
{
    auto lost = photo();
    // Only the path differs from photo(): it lies outside the /d given as downloads, which is
    // enough to change the last button from opening the file to "allow".
    lost.url = "/elsewhere/IMG_1.jpg";
    const std::pair<Notice, std::string> cases[] = {
        {{lost}, "allow"},
        {{ReceiveShortfall{ItemKind::video, 1, 5'000'000'000, 1'000'000}}, "free"},
        {{session("/src/sklep")}, "session s1"},
        {{photo()}, "open IMG_1.jpg"},
    };
    for (const auto& [notice, done] : cases) {
        // A new Panel each round, so that done holds nothing but this case's action.
        Panel p;
        p.panel.show(notice, topRight(600));
        const auto buttons = p.panel.stage().noticeWords().buttons.size();
        // With no buttons the press below would get -1.
        ASSERT_GT(buttons, 0U) << done;
        p.panel.stage().press(int(buttons) - 1);
        EXPECT_EQ(p.actions.done, std::vector<std::string>{done});
        EXPECT_FALSE(p.panel.current()) << done;
    }
}

TEST(ArrivalPanel, UnderReducedMotionTheBeadNeitherPulsesNorWaits)
{
    Panel p;
    p.reduced = true;
    p.panel.show({photo()}, topRight(600));
    // With full motion the pill is still shut at 150 ms, as the first test shows; here it is
    // already opening at 10 ms.
    p.advance(10ms);
    EXPECT_GT(p.panel.stage().ooze(), 0); // no delay before the pill
    p.advance(1s);
    p.panel.show({photo()}, topRight(600));
    p.advance(50ms);
    EXPECT_EQ(p.panel.stage().shape().bump, 0);
    p.panel.dismiss();
    p.advance(390ms);
    EXPECT_FALSE(p.panel.stage().notice());
}

TEST(ArrivalPanel, HangsAboveAPanelAtTheBottomAndBesideOneAtTheSide)
{
    PlacementRequest bottom;
    bottom.anchor = {100, 776, 22, 24};
    bottom.screen = {0, 0, 1280, 800};
    bottom.available = {0, 0, 1280, 776};
    const auto above = ArrivalPanel::placement(bottom);
    EXPECT_EQ(above.edge, PanelEdge::bottom);
    // 52 is the distance from the window's left edge to the icon's centre when the pill opens to
    // the right, as 362 is when it opens to the left. The centre is 100 + 22 / 2 = 111, so the
    // window starts at x 59, and its top is 128 above the panel's edge, at y 648.
    EXPECT_EQ(above.origin, QPointF(111 - 52, 776 - 128));
    EXPECT_EQ(above.toward, 1);

    PlacementRequest side;
    side.anchor = {0, 400, 24, 22};
    side.screen = {0, 0, 1280, 800};
    side.available = {24, 0, 1256, 800};
    const auto beside = ArrivalPanel::placement(side);
    EXPECT_EQ(beside.edge, PanelEdge::left);
    EXPECT_EQ(beside.toward, 1);
    // Beside a panel the 52 is counted from the panel's inner edge at x 24, which puts the origin
    // at -28, off the screen; y equals the top of the icon.
    EXPECT_EQ(beside.origin, QPointF(24 - 52, 400));

    // Near the screen's end the icon's centre is taken no closer than 36 points.
    const auto corner = ArrivalPanel::placement(topRight(1279));
    // The centre 1279 is pulled in to 1280 - 36 = 1244, and taking off 362 leaves 882.
    EXPECT_EQ(corner.origin.x(), 1280 - 36 - 362);
}

namespace {

struct Desk : test::Desk<ManualClock> {
    void advance(Duration by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(StatusBar, ANoticePulsesTheIconUntilAMomentAfterTheLatest)
{
    Desk d;
    EXPECT_EQ(d.bar.drawnIcon(), IconState{});
    d.bar.showNotice({photo()});
    EXPECT_EQ(d.bar.drawnIcon()->look, IconState::Look::active);
    d.advance(1000ms);
    d.bar.showNotice({photo()});
    // 2.5 s after the first notice but 1.5 s after the second: the later one restarts the wait,
    // which ends before 1.7 s.
    d.advance(1500ms);
    EXPECT_EQ(d.bar.drawnIcon()->look, IconState::Look::active);
    d.advance(200ms);
    EXPECT_EQ(d.bar.drawnIcon()->look, IconState::Look::idle);

    // Drags win over everything.
    d.bar.incomingChanged(IncomingNow{"a", ItemKind::file, 0.3, "", std::nullopt});
    d.bar.setDragOffer(true);
    EXPECT_EQ(d.bar.drawnIcon()->look, IconState::Look::offer);
    d.bar.setDragOver(true);
    EXPECT_EQ(d.bar.drawnIcon()->look, IconState::Look::over);
}

TEST(StatusBar, AThousandFilesInABurstLayTheWordsOutOnceAnIntervalAndEndOnTheLast)
{
    Desk d;
    const auto step = [](int n) {
        return IncomingNow{QStringLiteral("plik%1").arg(n), ItemKind::file, n / 1000.0, {}, std::nullopt};
    };
    d.bar.incomingChanged(step(0));
    ASSERT_TRUE(d.bar.arrivalPanel().current());
    auto& stage = d.bar.arrivalPanel().stage();
    EXPECT_EQ(stage.title(), u"plik0");
    // Counting starts only now, so the layout that showed plik0 is not included.
    int layouts = 0;
    QObject::connect(&stage, &IconDripStage::wordsChanged, &stage, [&] { ++layouts; });
    for (int n = 1; n <= 1000; ++n) {
        d.bar.incomingChanged(step(n));
        d.bar.refresh(); // the Station changes with every file too
    }
    // The clock stood still during the loop, so all the updates are held back. One interval later
    // they come out as a single layout with the newest words, and the quiet 300 ms after that add
    // none.
    EXPECT_EQ(layouts, 0);
    d.advance(100ms);
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(stage.title(), u"plik1000");
    d.advance(300ms);
    EXPECT_EQ(layouts, 1);

    // The notice ends on the last progress, without waiting for the interval.
    d.bar.incomingChanged(step(1001));
    // 1001 came after a quiet spell and is shown at once; 1002 follows within the interval and has
    // to wait until the end of the transfer brings it out.
    d.bar.incomingChanged(step(1002));
    EXPECT_EQ(stage.title(), u"plik1001");
    d.bar.incomingChanged(std::nullopt);
    EXPECT_EQ(stage.title(), u"plik1002");
}

TEST(StatusBar, AnOpenMenuSuppressesThePanel)
{
    Desk d;
    d.bar.openPopover();
    ASSERT_TRUE(d.menu.isOpen());
    d.bar.showNotice({photo()});
    // The open menu keeps the notice from the panel but not from the icon, which still turns
    // active.
    EXPECT_FALSE(d.bar.arrivalPanel().current());
    EXPECT_EQ(d.bar.drawnIcon()->look, IconState::Look::active);
    EXPECT_TRUE(d.station.isMenuOpen());
    EXPECT_FALSE(d.bar.menuWindow().settled());
    d.advance(300ms);
    EXPECT_TRUE(d.bar.menuWindow().settled());

    // A transfer that starts while the menu is open raises no panel, even after it closes.
    d.bar.incomingChanged(IncomingNow{"a", ItemKind::file, 0.3, "", std::nullopt});
    d.menu.close();
    EXPECT_FALSE(d.bar.menuWindow().settled());
    EXPECT_FALSE(d.station.isMenuOpen());
    // This is the same transfer going on: its start met an open menu, so later progress raises no
    // panel either, while a separate notice just below does.
    d.bar.incomingChanged(IncomingNow{"a", ItemKind::file, 0.6, "", std::nullopt});
    EXPECT_FALSE(d.bar.arrivalPanel().current());

    // A click toggles the menu, and opening it sends the panel away.
    d.bar.showNotice({photo()});
    EXPECT_TRUE(d.bar.arrivalPanel().current());
    d.bar.toggle({});
    EXPECT_TRUE(d.menu.isOpen());
    EXPECT_FALSE(d.bar.arrivalPanel().current());
    // The console is not ready in this test, so the alternate click acts as a plain one and closes
    // the menu.
    d.bar.toggle({.alternate = true});
    EXPECT_FALSE(d.menu.isOpen());
}

TEST(StatusBar, AnAlternateClickShowsTheConsoleOnlyWhenItHasAKeyAndAServer)
{
    Desk d;
    // Without a key or a server the alternate click is a click like any other.
    d.bar.toggle({.alternate = true});
    EXPECT_TRUE(d.menu.isOpen());
    EXPECT_FALSE(d.console.isOpen());
    d.bar.toggle({});
    EXPECT_FALSE(d.menu.isOpen());

    d.console.ready = true;
    d.bar.toggle({});
    EXPECT_TRUE(d.menu.isOpen());
    EXPECT_FALSE(d.console.isOpen());
    // It puts the menu and the panel away for the console's card.
    d.bar.showNotice({photo()});
    d.bar.toggle({.alternate = true});
    EXPECT_TRUE(d.console.isOpen());
    EXPECT_FALSE(d.menu.isOpen());
    EXPECT_FALSE(d.bar.arrivalPanel().current());
    // Any click while the card is shown only closes it.
    d.bar.toggle({});
    EXPECT_FALSE(d.console.isOpen());
    EXPECT_FALSE(d.menu.isOpen());
    // The second alternate click closes the card instead of opening it anew, and no menu takes its
    // place.
    d.bar.toggle({.alternate = true});
    d.bar.toggle({.alternate = true});
    EXPECT_FALSE(d.console.isOpen());
    EXPECT_FALSE(d.menu.isOpen());
}

TEST(StatusBar, TheStationsSessionNoticesReachThePanel)
{
    Desk d;
    // The test does not set these callbacks; they must have been filled in while Desk was built,
    // so they are checked before being called.
    ASSERT_TRUE(d.station.onSession && d.station.onSessionFailed);
    d.station.onSession(session("/p"));
    // Has to be a reference: the checks after the failure read the same variable and must see the
    // notice that replaced the session. The kind is asserted before each std::get, which throws on
    // the wrong alternative.
    const auto& shown = d.bar.arrivalPanel().current();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->kind(), Notice::Kind::session);
    EXPECT_EQ(std::get<PlivSession>(shown->value).id, u"s1");

    d.station.onSessionFailed(QStringLiteral("Codex: brak sieci"));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->kind(), Notice::Kind::sessionFailed);
    EXPECT_EQ(std::get<Notice::SessionFailed>(shown->value).reason, u"Codex: brak sieci");
}

TEST(StatusBar, TheStationsParcelTroublesReachThePanel)
{
    Desk d;
    ASSERT_TRUE(d.station.onParcelDamaged && d.station.onParcelStuck);
    d.station.onParcelDamaged();
    const auto& shown = d.bar.arrivalPanel().current();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind(), Notice::Kind::parcelDamaged);
    EXPECT_EQ(d.bar.drawnIcon()->look, IconState::Look::active);

    d.station.onParcelStuck(QStringLiteral("Za mało miejsca na paczkę"));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->kind(), Notice::Kind::parcelStuck);
    EXPECT_EQ(std::get<Notice::ParcelStuck>(shown->value).headline, u"Za mało miejsca na paczkę");
}

TEST(StatusBar, TheFirstRunWindowAtTheIconTakesTheArrivalAndTheClick)
{
    // A first-run window reduced to two flags: step says that there is still something to show,
    // atIcon that it is on screen. shows counts calls of show() only, so starting on screen leaves
    // it at 0.
    struct Hanging final : StatusBar::Welcome {
        bool step = true;
        bool atIcon = true;
        std::vector<QString> arrivals;
        int shows = 0;
        [[nodiscard]] bool hasStep() const override { return step; }
        [[nodiscard]] bool shown() const override { return atIcon; }
        void putAway() override { atIcon = false; }
        void show() override
        {
            atIcon = true;
            ++shows;
        }
        void arrived(const Arrival& arrival) override { arrivals.push_back(arrival.name); }
    };
    Desk d;
    auto welcome = std::make_shared<Hanging>();
    d.bar.welcome = welcome;
    d.bar.showNotice({photo()});
    EXPECT_EQ(welcome->arrivals, std::vector<QString>{"IMG_1.jpg"});
    EXPECT_FALSE(d.bar.arrivalPanel().current());
    // The first click puts the window away and the second brings it back, because step is still
    // true.
    d.bar.toggle({});
    EXPECT_FALSE(welcome->atIcon);
    EXPECT_FALSE(d.menu.isOpen());
    d.bar.toggle({});
    EXPECT_EQ(welcome->shows, 1);

    // Once the flow is over, or the window is gone, the icon is itself again.
    welcome.reset();
    d.bar.toggle({});
    EXPECT_TRUE(d.menu.isOpen());
}

TEST(StatusBar, OnlyCtrlVAloneIsAPaste)
{
    EXPECT_TRUE(StatusBar::isPaste(Qt::Key_V, Qt::ControlModifier));
    // Holding Ctrl is not enough; an extra Shift makes it a different shortcut.
    EXPECT_FALSE(StatusBar::isPaste(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(StatusBar::isPaste(Qt::Key_V, Qt::NoModifier));
    EXPECT_FALSE(StatusBar::isPaste(Qt::Key_C, Qt::ControlModifier));
}
