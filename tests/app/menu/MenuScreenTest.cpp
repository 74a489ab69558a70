/*
 * Shows the menu's QML in a window over a fake station and checks what is visible, what clicks and
 * keys do, and what reaches the station and the desktop. A test fills the station, calls show(),
 * which builds the model and then the view, and uses pump() to let later changes settle. Items are
 * found by type name in the tree of visual items, then read and driven through properties, methods
 * and signals by name, so renaming any of these in QML breaks tests here. Most tests expect Polish
 * texts without binding a language, relying on the locale that MenuTestMain.cpp sets.
 */
#include "app/menu/MenuModel.h"
#include "app/menu/MenuTypes.h"
#include "app/menu/SessionRules.h"
#include "app/ui/UiEnvironment.h"
#include "base/Language.h"
#include "tests/app/menu/Fakes.h"
#include "tests/app/menu/ShownMenu.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstring>

#include <gtest/gtest.h>

namespace plivok {
namespace {

using test::FakeDesktop;
using test::FakeStation;

// Runs the event loop for a fixed time, for changes that offer no condition to wait for. Where
// there is one, waitFor is used instead.
void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // processEvents returns as soon as nothing is pending, so the loop goes on until the time is
    // up; an animation has quiet moments between its frames.
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents leaves deferred deletions alone when called outside a running loop.
        // Without this line, items released with deleteLater would stay alive and all() could
        // still find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

/// The menu's content in a window of its own, over a hub the test fills.
class Menu {
public:
    explicit Menu(bool reduceMotion = false)
    {
        // Must come before show() loads any QML that uses these types. It runs for each Menu, so
        // it has to bear being called many times in one process.
        registerMenuTypes();
        // The engine's environment gets the clock by address, so the clock is declared before the
        // engine and outlives it.
        UiEnvironment::install(engine, {.clock = &clock, .reduceMotion = reduceMotion});
    }
    ~Menu()
    {
        // The view goes before the model that it shows, and both before the window, the engine and
        // the fakes they were built on. Keep this order if members are moved.
        view.reset();
        model.reset();
    }

    // Call it once the station is filled, since the model is built here. It returns null if the
    // view cannot be made, so callers assert on it. The Menu keeps ownership, and the pointer is
    // good only as long as the Menu.
    QQuickItem* show()
    {
        model = std::make_unique<MenuModel>(station, desktop, clock);
        view = test::showMenuView(engine, window, *model);
        if (!view)
            return nullptr;
        // Lets the first layout and any opening animation settle before a test looks at items.
        pump(300);
        return view.get();
    }

    /// Every item under the view whose type is `type`, as QML or C++ names it.
    template <class Check>
    std::vector<QQuickItem*> all(const char* type, Check check)
    {
        std::vector<QQuickItem*> found;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            const auto name = QString::fromLatin1(item->metaObject()->className());
            // A type written in QML gets a class name such as SentTile_QMLTYPE_12, and a C++ type
            // ends in its name after the namespace, as in plivok::QrCodeImage. The underscore
            // keeps a longer name that merely starts the same from matching. Only the item's own
            // class is compared, not its bases.
            if ((name.startsWith(QLatin1String(type) + u'_')
                 || name.endsWith(QLatin1String("::") + QLatin1String(type)))
                && check(item))
                found.push_back(item);
            // Follows visual children, not QObject children, because the delegates of a view hang
            // in the visual tree. A parent is found before its children and siblings in their
            // childItems order, which the sessions test relies on when it compares rows by index.
            for (auto* child : item->childItems())
                visit(child);
        };
        visit(view.get());
        return found;
    }

    SystemClock clock;
    FakeStation station;
    FakeDesktop desktop;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<MenuModel> model;
    std::unique_ptr<QQuickItem> view;
};

// Finds a tile by name whether or not it is visible. The first match wins, so tests give their
// items different names; null means there is none.
QQuickItem* tileOf(Menu& menu, const QString& name)
{
    const auto tiles =
        menu.all("SentTile", [&](QQuickItem* item) { return item->property("name").toString() == name; });
    return tiles.empty() ? nullptr : tiles.front();
}

// The warnings themselves are caught by the listener in MenuTestMain.cpp, which fails a test for
// any Qt message above debug and info. This test only has to bring each state on screen.
TEST(MenuScreen, LoadsInEveryStateWithoutWarnings)
{
    struct Case {
        const char* name;
        std::function<void(FakeStation&)> fill;
        const char* screen;
    };
    const Case cases[] = {
        {"first run", [](FakeStation&) {}, "tabs"},
        {"empty", [](FakeStation& s) { s.received = true; }, "tabs"},
        {"60 items",
         [](FakeStation& s) {
             for (int i = 0; i < 60; ++i)
                 s.items.push_back(test::fileArrival(i, QStringLiteral("plik %1.mov").arg(i), ItemKind::video));
         },
         "tabs"},
        {"incoming and error",
         [](FakeStation& s) {
             s.failing = QStringLiteral("Nie mogę nasłuchiwać w sieci lokalnej.");
             s.now = IncomingNow{"<b>x</b>", ItemKind::photo, 0.4, "1 z 2", 12.0};
         },
         "tabs"},
        {"devices", [](FakeStation& s) { s.paired.push_back({.id = "a", .name = "<b>x</b>", .confirmed = true}); },
         "devices"},
        {"pairing", [](FakeStation& s) { s.pending = PairedDevice{.id = "nowe", .name = "Nowe"}; }, "devices"},
    };
    for (const auto& [name, fill, screen] : cases) {
        // A new station, engine and window for each case, so nothing carries over from the one
        // before.
        Menu menu;
        fill(menu.station);
        auto* view = menu.show();
        ASSERT_TRUE(view) << name;
        menu.model->open(QString::fromLatin1(screen));
        pump(200);
        // Only a floor, to catch a page that loaded but laid out next to nothing.
        EXPECT_GT(view->implicitHeight(), 60) << name;
        // Every control says what it is to assistive tools.
        for (auto* control : menu.all("KeyButton", [](QQuickItem* item) { return item->isVisible(); }))
            EXPECT_FALSE(control->property("name").toString().isEmpty()) << name;
    }
}

TEST(MenuScreen, TheFirstTabShowsTheCodeUntilSomethingArrives)
{
    struct Case {
        const char* name;
        bool received;
        int items;
        const char* shown;
    };
    const Case cases[] = {
        {"nothing ever", false, 0, "QrCodeImage"},
        {"emptied since", true, 0, "EmptyState"},
        {"items", true, 2, "SentGrid"},
    };
    for (const auto& [name, received, items, shown] : cases) {
        Menu menu;
        // With no items in either case, this flag alone separates a first run, which shows the
        // code, from a list that was emptied.
        menu.station.received = received;
        for (int i = 0; i < items; ++i)
            menu.station.items.push_back(test::fileArrival(i, QStringLiteral("plik%1.pdf").arg(i)));
        ASSERT_TRUE(menu.show()) << name;
        for (const char* type : {"QrCodeImage", "EmptyState", "SentGrid"}) {
            const auto found = menu.all(type, [](QQuickItem* item) { return item->isVisible(); });
            // The names are C strings, so == would compare pointers. Exactly one item of the
            // expected type may be visible and none of the other two.
            EXPECT_EQ(found.size(), std::strcmp(type, shown) == 0 ? 1u : 0u) << name << ": " << type;
        }
    }
}

TEST(MenuScreen, TilesOpenCopyAndCarryTheirItem)
{
    Menu menu;
    // The text contains markup on purpose: its tile is named "Tekst", and the tip must carry the
    // characters as they came.
    menu.station.items = {test::fileArrival(1, QStringLiteral("raport.pdf")),
                          test::textArrival(2, QStringLiteral("<b>x</b>"))};
    ASSERT_TRUE(menu.show());
    auto* file = tileOf(menu, QStringLiteral("raport.pdf"));
    auto* text = tileOf(menu, QStringLiteral("Tekst"));
    ASSERT_TRUE(file && text);
    EXPECT_EQ(text->property("tip").toString(), "<b>x</b>");

    // A click opens a file; a text has nothing to open and is copied.
    QMetaObject::invokeMethod(file, "click");
    pump(50);
    // An assertion rather than an expectation, because the next line reads the first element.
    ASSERT_EQ(menu.desktop.opened.size(), 1u);
    EXPECT_EQ(menu.desktop.opened[0], *menu.station.items[0].url);
    QMetaObject::invokeMethod(text, "click");
    pump(50);
    ASSERT_EQ(menu.station.copied.size(), 1u);
    EXPECT_EQ(menu.station.copied[0], menu.station.items[1].id);
    EXPECT_TRUE(text->property("copied").toBool());
    // The mark must be set soon after the click and then go by itself; three seconds is the
    // longest wait, not the time it is shown.
    EXPECT_TRUE(test::waitFor([&] { return !text->property("copied").toBool(); }, std::chrono::seconds{3}));

    // The copy button and the context menu copy the file itself.
    QMetaObject::invokeMethod(file, "copy");
    // No pump here, so the copy has to reach the station within the call itself.
    ASSERT_EQ(menu.station.copied.size(), 2u);
    EXPECT_EQ(menu.station.copied[1], menu.station.items[0].id);
}

TEST(MenuScreen, GoingBackDiscardsAWaitingDeviceFirst)
{
    Menu menu;
    menu.station.pending = PairedDevice{.id = "nowe", .name = "Nowe"};
    ASSERT_TRUE(menu.show());
    menu.model->open(QStringLiteral("devices"));
    EXPECT_FALSE(menu.model->pendingLink().isEmpty());
    // With a device waiting, going back takes two steps: the first cancels the device and stays on
    // the devices screen, the second returns to the tabs.
    menu.model->goBack();
    EXPECT_EQ(menu.station.cancels, 1);
    EXPECT_EQ(menu.model->screen(), "devices");
    EXPECT_TRUE(menu.model->pendingLink().isEmpty());
    menu.model->goBack();
    EXPECT_EQ(menu.model->screen(), "tabs");
    // The deeper page keeps its content while it slides away, then lets it go.
    EXPECT_EQ(menu.model->shownScreen(), "devices");
    EXPECT_TRUE(test::waitFor([&] { return menu.model->shownScreen().isEmpty(); }, std::chrono::seconds{3}));

    // The tab key returns from a deeper screen and discards a device that waits.
    menu.station.pending = PairedDevice{.id = "drugie", .name = "Nowe"};
    menu.model->open(QStringLiteral("devices"));
    // The device was set without tell(), so the model has to read it from the station and cannot
    // count on an announcement. One call both cancels and returns to the tabs, unlike goBack().
    menu.model->chooseTab();
    EXPECT_EQ(menu.station.cancels, 2);
    EXPECT_EQ(menu.model->screen(), "tabs");
    // A screen this menu does not have is not opened.
    menu.model->open(QStringLiteral("people"));
    EXPECT_EQ(menu.model->screen(), "tabs");
}

// Unlike tileOf, this sees only visible items, so null means "not on show" and serves the checks
// that something has gone.
QQuickItem* named(Menu& menu, const char* type, const QString& name)
{
    const auto found = menu.all(
        type, [&](QQuickItem* item) { return item->isVisible() && item->property("name").toString() == name; });
    return found.empty() ? nullptr : found.front();
}

TEST(MenuScreen, AnAgentIsDisconnectedOnlyByASecondClick)
{
    Menu menu;
    // The third value marks an agent that has already left; its row says so in its note from the
    // start.
    menu.station.pairedAgents = {{"a1", "<b>x</b>", false}, {"a2", "Agent w pracowni", true}};
    ASSERT_TRUE(menu.show());
    menu.model->open(QStringLiteral("devices"));
    pump(100);
    auto* row = named(menu, "AgentRow", QStringLiteral("<b>x</b>"));
    auto* gone = named(menu, "AgentRow", QStringLiteral("Agent w pracowni"));
    ASSERT_TRUE(row && gone);
    EXPECT_EQ(gone->property("note").toString(), "Odłączył się");
    EXPECT_EQ(row->property("note").toString(), "");

    // The first click arms and warns; the cancel circle takes it back.
    QMetaObject::invokeMethod(row, "disconnectClick");
    EXPECT_TRUE(row->property("armed").toBool());
    EXPECT_EQ(row->property("note").toString(), "Nie wyśle ani nie odbierze już nic");
    const auto circles = menu.all("CancelCircle", [](QQuickItem* item) { return item->isVisible(); });
    ASSERT_EQ(circles.size(), 1u);
    // Invoking a signal by name emits it, so the handler in the row runs as it would after a real
    // click.
    QMetaObject::invokeMethod(circles[0], "clicked");
    EXPECT_FALSE(row->property("armed").toBool());
    EXPECT_TRUE(menu.station.disconnected.empty());

    // Armed again, it stays armed while the hub changes around it (an arrival's progress, a session),
    // and the second click disconnects that agent alone.
    QMetaObject::invokeMethod(row, "disconnectClick");
    menu.station.tell();
    pump(100);
    // It must be the very same item. The armed state is read from the row, so if tell() rebuilt
    // the rows, a new one would start unarmed and the next click would only arm it again.
    ASSERT_EQ(named(menu, "AgentRow", QStringLiteral("<b>x</b>")), row);
    EXPECT_TRUE(row->property("armed").toBool());
    QMetaObject::invokeMethod(row, "disconnectClick");
    EXPECT_EQ(menu.station.disconnected, std::vector<QString>{"a1"});
    // Gives the list time to drop the row and its deferred deletion time to run.
    pump(100);
    EXPECT_FALSE(named(menu, "AgentRow", QStringLiteral("<b>x</b>")));
    EXPECT_TRUE(named(menu, "AgentRow", QStringLiteral("Agent w pracowni")));
}

TEST(MenuScreen, ANewDeviceReplacesTheListWithItsCode)
{
    Menu menu;
    menu.station.received = true; // so the main page shows no code of its own
    menu.station.paired.push_back({.id = "a", .name = "iPhone Ani", .confirmed = true});
    ASSERT_TRUE(menu.show());
    menu.model->open(QStringLiteral("devices"));
    pump(100);
    const auto add = QStringLiteral("Dodaj iPhone'a lub iPada");
    ASSERT_TRUE(named(menu, "KeyButton", add));
    EXPECT_TRUE(menu.all("QrCodeImage", [](QQuickItem* item) { return item->isVisible(); }).empty());

    menu.station.pending = PairedDevice{.id = "nowe", .name = "Nowe"};
    menu.station.tell();
    pump(100);
    // The list may be hidden or removed, since named() does not tell these apart.
    EXPECT_FALSE(named(menu, "KeyButton", add));
    EXPECT_FALSE(named(menu, "ListRow", QStringLiteral("iPhone Ani")));
    // Exactly one code: with received set, the main page adds none, so this is the waiting
    // device's own.
    EXPECT_EQ(menu.all("QrCodeImage", [](QQuickItem* item) { return item->isVisible(); }).size(), 1u);

    // Discarded, the list comes back alone.
    menu.model->goBack();
    pump(100);
    EXPECT_TRUE(named(menu, "ListRow", QStringLiteral("iPhone Ani")));
    EXPECT_TRUE(menu.all("QrCodeImage", [](QQuickItem* item) { return item->isVisible(); }).empty());
}

TEST(MenuScreen, TabReachesEveryControlInTurn)
{
    Menu menu;
    menu.station.failing = QStringLiteral("Nie mogę nasłuchiwać w sieci lokalnej.");
    menu.station.items = {test::fileArrival(1, QStringLiteral("raport.pdf"))};
    auto* view = menu.show();
    ASSERT_TRUE(view);
    menu.window.requestActivate();
    // The window system grants activation in its own time, and keyboard focus inside the window
    // depends on it, so the keys must wait.
    ASSERT_TRUE(test::waitFor([&] { return menu.window.isActive(); }));
    view->forceActiveFocus();
    const auto focused = [&]() -> QString {
        // An item without one of these properties yields an empty string for it, so one helper
        // serves controls known by name and those known by text.
        auto* item = menu.window.activeFocusItem();
        return item ? item->property("name").toString() + item->property("text").toString() : QString();
    };
    QStringList visited;
    for (int i = 0; i < 5; ++i) {
        QKeyEvent press{QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier};
        QKeyEvent release{QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier};
        // Sent straight to the window and handled before the call returns, so the focus can be
        // read at once.
        QCoreApplication::sendEvent(&menu.window, &press);
        QCoreApplication::sendEvent(&menu.window, &release);
        visited << focused();
    }
    // The order on the page: the tabs and the More button, then the retry button that the failure
    // brings, then the grid's only tile. Another control on the way needs its place here and one
    // more press above.
    const QStringList expected{"Wysłane", "Sesje", "Więcej", "Spróbuj ponownie", "raport.pdf"};
    EXPECT_EQ(visited, expected);
}

TEST(MenuScreen, TheFirstRunCodeScansToThePairingLink)
{
    Menu menu;
    auto* view = menu.show();
    ASSERT_TRUE(view);
    const auto codes = menu.all("QrCodeImage", [](QQuickItem* item) { return item->isVisible(); });
    ASSERT_EQ(codes.size(), 1u);
    // Takes the picture from the window as drawn, so size, scaling and colours are put to the
    // test, not just the encoded data.
    const auto picture = menu.window.grabWindow();
    const auto file = test::freshFolder("qr") / "menu.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), QString::fromStdString(file.string())});
    // Needs zbarimg on the PATH. If it cannot be started, this returns false and the test stops
    // here.
    ASSERT_TRUE(zbar.waitForFinished(20000));
    // No device is pending, so the expected link is the one for no device. The output is trimmed
    // because the tool ends it with a line break.
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(),
              FakeStation::linkFor(std::nullopt).url().text());

    // The button copies the same link.
    menu.model->copyLink(false);
    ASSERT_EQ(menu.station.linksCopied.size(), 1u);
    EXPECT_EQ(menu.station.linksCopied[0], FakeStation::linkFor(std::nullopt).url().text());
}

} // namespace
} // namespace plivok

namespace plivok {
namespace {

// Makes a session whose backgroundID differs from its id, so a test can tell which of the two a
// call was given. The date comes from the system clock, which suits Menu; a test with a manual
// clock must set its own.
PlivSession codingSession(const QString& id, QString name, std::optional<CodeAgent> agent = std::nullopt)
{
    PlivSession session;
    session.id = id;
    session.backgroundID = QStringLiteral("bg-") + id;
    session.name = std::move(name);
    session.prompt = QStringLiteral("popraw testy");
    session.folder = QStringLiteral("/home/owner/src/sklep");
    session.agent = agent;
    session.date = ReferenceTime::from(std::chrono::system_clock::now());
    return session;
}

TEST(MenuScreen, TheSessionsTabShowsWhatEachSessionDoes)
{
    Menu menu;
    menu.station.shownTab = MenuStation::Tab::sessions;
    menu.station.started = {codingSession("s1", "<b>x</b>"), codingSession("s2", "Poprawki", CodeAgent::codex),
                            codingSession("s3", "W aplikacji"), codingSession("s4", "Nieudana")};
    // s2 is left out on purpose: a session without a row state reads as finished, "Gotowa".
    menu.station.rows = {
        {"s1", SessionRowState::working}, {"s3", SessionRowState::inApp}, {"s4", SessionRowState::failed}};
    ASSERT_TRUE(menu.show());

    const auto rows = menu.all("SessionRow", [](QQuickItem* item) { return item->isVisible(); });
    ASSERT_EQ(rows.size(), 4u);
    const std::pair<const char*, const char*> shown[] = {
        {"<b>x</b>", "Pracuje"}, {"Poprawki", "Gotowa"}, {"W aplikacji", ""}, {"Nieudana", "Nie ruszyła"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->property("name").toString(), QString::fromUtf8(shown[i].first));
        EXPECT_EQ(rows[i]->property("stateWord").toString(), QString::fromUtf8(shown[i].second));
    }
    // The agent's name, the last part of the folder and the age. Only the start is compared,
    // because the age depends on the real clock.
    EXPECT_TRUE(rows[1]->property("detail").toString().startsWith(u"Codex · sklep · "));
    // Only the working session blinks; the count on the tab says one works.
    EXPECT_EQ(menu.all("TerminalCursor", [](QQuickItem* item) { return item->isVisible(); }).size(), 1u);
    // Looks for a visible label reading exactly "1" anywhere in the menu, so no other label in
    // this setup may show that text.
    const auto badges = menu.all(
        "PlainLabel", [](QQuickItem* item) { return item->isVisible() && item->property("text").toString() == u"1"; });
    EXPECT_EQ(badges.size(), 1u);
    EXPECT_TRUE(menu.all("SentGrid", [](QQuickItem* item) { return item->isVisible(); }).empty());

    // A click opens the session; the failed one's menu cannot, but shows its folder and forgets it.
    QMetaObject::invokeMethod(rows[1], "pressed");
    EXPECT_EQ(menu.station.sessionsOpened, std::vector<QString>{"s2"});
    QStringList texts;
    for (const auto& entry : menu.model->sessionMenu(QStringLiteral("s4")))
        texts << entry.toMap().value(QStringLiteral("text")).toString();
    // The empty text in the middle is an entry without a text of its own. Opening is not offered,
    // as the session failed.
    EXPECT_EQ(texts, (QStringList{"Pokaż folder w plikach", "", "Usuń z listy"}));
    // Not in the menu, yet run by its number: the model must refuse it too, so the count below
    // stays at the one opened for s2.
    menu.model->runSessionEntry(QStringLiteral("s4"), int(SessionRules::Entry::Action::open));
    menu.model->runSessionEntry(QStringLiteral("s4"), int(SessionRules::Entry::Action::revealFolder));
    EXPECT_EQ(menu.station.sessionsOpened.size(), 1u);
    EXPECT_EQ(menu.desktop.revealed, std::vector<std::filesystem::path>{"/home/owner/src/sklep"});
    menu.model->runSessionEntry(QStringLiteral("s4"), int(SessionRules::Entry::Action::remove));
    pump(100);
    // Forgetting goes by backgroundID, while opening above went by id.
    EXPECT_EQ(menu.station.sessionsForgotten, std::vector<QString>{"bg-s4"});
    EXPECT_EQ(menu.all("SessionRow", [](QQuickItem* item) { return item->isVisible(); }).size(), 3u);
}

TEST(MenuScreen, AnEmptySessionsTabNamesTheToolsAndTheKeysSwitchTabs)
{
    Menu menu;
    menu.station.received = true;
    menu.station.tools = {CodeAgent::claude, CodeAgent::codex};
    auto* view = menu.show();
    ASSERT_TRUE(view);
    // Empty unless exactly one such page is visible, so two pages on show during a change of tabs
    // fail the comparison too.
    const auto hint = [&] {
        const auto found = menu.all("EmptyState", [](QQuickItem* item) { return item->isVisible(); });
        return found.size() == 1 ? found[0]->property("text").toString() : QString();
    };
    EXPECT_EQ(hint(), u"Rzuć coś z iPhone'a.");

    menu.window.requestActivate();
    ASSERT_TRUE(test::waitFor([&] { return menu.window.isActive(); }));
    view->forceActiveFocus();
    const auto press = [&](int key) {
        QKeyEvent down{QEvent::KeyPress, key, Qt::ControlModifier};
        QKeyEvent up{QEvent::KeyRelease, key, Qt::ControlModifier};
        QCoreApplication::sendEvent(&menu.window, &down);
        QCoreApplication::sendEvent(&menu.window, &up);
        // Long enough for the change of page to finish, since hint() needs a single page on show.
        pump(600);
    };
    press(Qt::Key_2);
    // The chosen tab is kept in the station, not in the view, so it is read there.
    EXPECT_EQ(menu.station.shownTab, MenuStation::Tab::sessions);
    // The text has a no-break space after "a", so a plain space here would not match.
    EXPECT_EQ(hint(), u"Dopisz prompt do zdjęcia na iPhonie, a\u00a0Claude lub Codex zacznie tu pracę.");

    // From a deeper screen, a tab key comes back to the main screen on that tab.
    menu.model->open(QStringLiteral("devices"));
    press(Qt::Key_1);
    EXPECT_EQ(menu.model->screen(), "tabs");
    EXPECT_EQ(menu.station.shownTab, MenuStation::Tab::sent);
    EXPECT_EQ(hint(), u"Rzuć coś z iPhone'a.");
}

TEST(MenuModel, AgesMoveOnWithoutAnyOtherChange)
{
    const Language::Binding polish{Language::pl};
    ManualClock clock;
    FakeStation station;
    FakeDesktop desktop;
    auto session = codingSession("s1", "Poprawki");
    // Measured from the manual clock, which need not agree with the system time that codingSession
    // put in.
    session.date = ReferenceTime::from(clock.now() - std::chrono::seconds{50});
    station.started = {session};
    MenuModel model{station, desktop, clock};
    const auto detail = [&] {
        return model.sessions()->data(model.sessions()->index(0), SessionRows::detailRole).toString();
    };
    EXPECT_EQ(detail(), "sklep · 50 sek. temu");
    clock.advance(std::chrono::seconds{30});
    // 50 + 30 = 80 seconds, shown in whole minutes rounded down. There is no tell() and no pass of
    // the event loop in between, so the clock alone has to bring the new text.
    EXPECT_EQ(detail(), "sklep · 1 min temu");
}

} // namespace
} // namespace plivok
