/*
 * Checks the send screen first through SendPanel alone, read by the maps it hands to QML, and then
 * in the whole menu view, clicked with real mouse events. FakeSource supplies draft, targets and
 * shipments and records the calls that come back from the panel. Its fields announce nothing when
 * they change, so they are set before the view is shown, or the panel is refreshed afterwards. The
 * last tests open a MenuPopover to see how it gets its screens, when it gives its content back and
 * which loss of focus closes it; the focus test needs a desktop with xmessage and xdotool.
 */
#include "app/menu/MenuModel.h"
#include "app/menu/MenuPopover.h"
#include "app/menu/MenuTypes.h"
#include "app/menu/SendPanel.h"
#include "app/ui/UiEnvironment.h"
#include "base/Clock.h"
#include "tests/app/menu/Fakes.h"
#include "tests/support/Wait.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;

// Waits the full time while events go on being handled, so animations and timers in the view can
// run. Each pass handles events for at most 5 ms, which keeps the overrun small.
void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Builds the key from the name's length, the kind and the name's bytes, so cards with different
// names get different keys and the same card comes out alike each time. "iPad" gives 4, the kind,
// then i, P, a, d. Without receives the card has no relay address or mailbox, which is what makes
// it unable to receive.
DeviceCard card(const QString& name, DeviceKind kind, bool receives = true)
{
    Key32 key{};
    key[0] = std::uint8_t(name.size());
    key[1] = std::uint8_t(int(kind));
    const auto bytes = name.toUtf8();
    // Stops at the end of the name or of the key, whichever comes first; the rest of a short key
    // stays zero.
    for (qsizetype i = 0; i < bytes.size() && i + 2 < qsizetype(key.size()); ++i)
        key[std::size_t(i + 2)] = std::uint8_t(bytes[i]);
    if (!receives)
        return DeviceCard(key, kind, name);
    return DeviceCard(key, kind, name, UrlText::parse(u"https://relay.invalid"), QStringLiteral("box"),
                      QStringLiteral("post"));
}

/// An Outbox whose state the test sets and whose calls it reads back.
struct FakeSource final : SendSource {
    // What the panel reads. SendPanel gets a reference to this object and asks again on each call,
    // so a changed field shows in the next reading.
    std::vector<Outgoing> items;
    bool isPreparing = false;
    bool isPacking = false;
    std::optional<QString> said;
    std::vector<Shipment> list;
    // The three groups of recipients, in the order in which the screen lists them.
    std::vector<SendTarget> own, people, agents;
    // Keyed by the target's id, not by the name on its card.
    std::map<QString, PersonLabel> labels;

    // The calls made by the panel, in order, noted by id so that they can be compared directly.
    std::vector<QString> sentTo;
    std::vector<QUuid> retried, removed;
    int discards = 0;

    const std::vector<Outgoing>& draft() const override { return items; }
    bool preparing() const override { return isPreparing; }
    bool packing() const override { return isPacking; }
    double packProgress() const override { return 0.5; }
    std::optional<QString> notice() const override { return said; }
    const std::vector<Shipment>& shipments() const override { return list; }
    std::vector<SendTarget> ownTargets() const override { return own; }
    std::vector<SendTarget> peopleTargets() const override { return people; }
    std::vector<SendTarget> agentTargets() const override { return agents; }
    std::optional<PersonLabel> personLabel(const SendTarget& target) const override
    {
        // A target without an entry yields no label, and the panel then falls back on the name of
        // its card.
        const auto found = labels.find(target.id);
        return found == labels.end() ? std::nullopt : std::optional(found->second);
    }
    QString phaseText(const Shipment&) const override { return QStringLiteral("stan"); }
    // Sending is only recorded: the draft stays and no shipment appears, so a test sees just the
    // effect it set up.
    void send(const SendTarget& to) override { sentTo.push_back(to.id); }
    void retry(const Shipment& shipment) override { retried.push_back(shipment.id); }
    void remove(const Shipment& shipment) override { removed.push_back(shipment.id); }
    // Neither form of take accepts anything; drafts come from items alone.
    bool take(const Pasteboard&) override { return false; }
    bool take(std::vector<fs::path>) override { return false; }
    void discard() override { ++discards; }
};

Outgoing file(const char* name)
{
    // Only a path is put together; no file is created here.
    return Outgoing::file(fs::path("/nie/ma") / name);
}

// The default is one file to an iPhone of the user's own, which is why the row test expects the
// recipient "Do: iPhone". Passing {} for the files gives a shipment without any.
Shipment shipment(Shipment::Phase phase, std::vector<Outgoing> files = {file("a.pdf")})
{
    return {.files = std::move(files),
            .target = {card("iPhone", DeviceKind::iphone), false, false},
            .parcel = std::nullopt,
            .phase = std::move(phase)};
}

/// The menu on its send screen, over a fake Outbox.
struct Screen {
    SystemClock clock;
    test::FakeStation station;
    test::FakeDesktop desktop;
    FakeSource source;
    // Read through the lambda given to the panel, so a change counts from the next time the panel
    // asks.
    bool sends = true;
    std::unique_ptr<SendPanel> panel;
    std::unique_ptr<MenuModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;

    Screen()
    {
        registerMenuTypes();
        UiEnvironment::install(engine, {.clock = &clock});
        // Choosing files and revealing them are left empty, since no test here does either.
        panel = std::make_unique<SendPanel>(
            SendPanel::Parts{.source = source, .canSend = [this] { return sends; }, .chooseFiles = {}, .reveal = {}});
    }
    ~Screen()
    {
        // The view is bound to both model and panel and goes first. The panel is a member and
        // outlives them, which the model's leavingSend needs.
        view.reset();
        model.reset();
    }

    // Returns void because the ASSERT macros need it. A failed assertion leaves only this
    // function, and the test that called it goes on.
    void show()
    {
        model = std::make_unique<MenuModel>(station, desktop, clock);
        // Connects the two objects: the model knows when the send screen is left, the panel knows
        // what to do with the draft.
        model->leavingSend = [this] { panel->leave(); };
        QQmlComponent component{&engine, QUrl{QStringLiteral("qrc:/qt/qml/Plivok/Menu/MenuView.qml")}};
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        // Initial properties are set before the bindings first run, so the view starts with its
        // menu and panel. A root object that is no QQuickItem casts to null and fails the
        // assertion below.
        view.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("menu"), QVariant::fromValue(model.get())},
                                                   {QStringLiteral("send"), QVariant::fromValue(panel.get())}})));
        ASSERT_TRUE(view);
        // Sets the visual parent only; the unique_ptr goes on owning the view.
        view->setParentItem(window.contentItem());
        window.resize(320, 700);
        window.show();
        model->open(QString(MenuModel::sendScreen));
        // Leaves real time for the screen to open before a test looks for rows or clicks them.
        pump(300);
    }

    std::vector<QQuickItem*> visible(const char* type)
    {
        std::vector<QQuickItem*> found;
        // A std::function, because a lambda that calls itself needs a name to call.
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            // Stops at a hidden item and so leaves out everything under it. The walk takes parents
            // before children and children in order, which lets a test compare the rows as a list.
            if (!item->isVisible())
                return;
            // The underscore ends the type's name in a QML class name, so longer names with the
            // same beginning do not match.
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type) + u'_'))
                found.push_back(item);
            for (auto* child : item->childItems())
                visit(child);
        };
        visit(view.get());
        return found;
    }

    void click(QQuickItem* item)
    {
        // Sent to the window at the item's centre, not to the item, so whatever lies there and is
        // enabled decides what the click does.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const QPointF global = window.mapToGlobal(centre);
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QCoreApplication::sendEvent(&window, &event);
        }
        // Gives handlers and bindings time to settle before the test reads the result.
        pump(50);
    }
};

TEST(SendScreen, ShowsTheNoticeOnlyWithoutDraftOrPreparation)
{
    // The four flags set up the source, the rest is expected. A draft, or one being prepared, goes
    // before a notice. The title is "W drodze" when there is no block, and the caption appears
    // only where shipments stand below one.
    struct Case {
        const char* name;
        bool notice, draft, preparing, shipments;
        const char* block;
        bool caption;
        const char* title;
    };
    const Case cases[] = {
        {"notice alone", true, false, false, false, "notice", false, "Wyślij do"},
        {"notice over shipments", true, false, false, true, "notice", true, "Wyślij do"},
        {"notice and a draft", true, true, false, true, "draft", true, "Wyślij do"},
        {"shipments alone", false, false, false, true, "", false, "W drodze"},
        {"preparing", false, false, true, false, "draft", false, "Wyślij do"},
        {"nothing at all", false, false, false, false, "", false, "W drodze"},
    };
    for (const auto& c : cases) {
        FakeSource source;
        if (c.notice)
            source.said = QStringLiteral("Z tego, co upuszczono, nie da się nic wysłać.");
        if (c.draft)
            source.items = {file("a.pdf")};
        // Preparation alone already counts as a draft block, though items is still empty.
        source.isPreparing = c.preparing;
        if (c.shipments)
            source.list = {shipment(Shipment::Phase::of(Shipment::Phase::Case::onTheWay))};
        SendPanel panel{{.source = source, .canSend = [] { return true; }, .chooseFiles = {}, .reveal = {}}};
        EXPECT_EQ(panel.block(), QString::fromLatin1(c.block)) << c.name;
        EXPECT_EQ(panel.caption(), c.caption) << c.name;
        EXPECT_EQ(panel.title(), QString::fromUtf8(c.title)) << c.name;
    }
}

TEST(SendScreen, TheDraftCardShowsAtMostTwoTilesAndWhatIsBeingPrepared)
{
    FakeSource source;
    SendPanel panel{{.source = source, .canSend = [] { return true; }, .chooseFiles = {}, .reveal = {}}};
    // Ten files, of which the first two get a tile: f0 and f1.
    for (int i = 0; i < 10; ++i)
        source.items.push_back(Outgoing::file(fs::path("/nie/ma") / ("f" + std::to_string(i) + ".pdf")));
    auto tiles = panel.draft()[QStringLiteral("tiles")].toList();
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0].toMap()[QStringLiteral("file")].toString(), "/nie/ma/f0.pdf");
    EXPECT_FALSE(panel.draft()[QStringLiteral("elideEnd")].toBool());

    // One text item holding a web address: its tile is marked as a link, and elideEnd, false for
    // the files above, is now true.
    source.items = {{"/nie/ma/Tekst.txt", ItemKind::text, QStringLiteral("https://example.com/a")}};
    tiles = panel.draft()[QStringLiteral("tiles")].toList();
    ASSERT_EQ(tiles.size(), 1);
    EXPECT_TRUE(tiles[0].toMap()[QStringLiteral("link")].toBool());
    EXPECT_TRUE(panel.draft()[QStringLiteral("elideEnd")].toBool());

    // With no items yet the card still has a title and a detail, but no tiles.
    source.items.clear();
    source.isPreparing = true;
    EXPECT_EQ(panel.draft()[QStringLiteral("title")].toString(), "Przygotowuję…");
    EXPECT_EQ(panel.draft()[QStringLiteral("detail")].toString(), "Zapisuję to, co upuszczono");
    EXPECT_TRUE(panel.draft()[QStringLiteral("tiles")].toList().isEmpty());
    // Both flags are set now, and packing decides the detail.
    source.isPacking = true;
    EXPECT_EQ(panel.draft()[QStringLiteral("detail")].toString(), "Pakuję w ZIP");
}

TEST(SendScreen, ShipmentRowsOfferWhatTheirPhaseAllows)
{
    struct Case {
        Shipment::Phase phase;
        const char* tone;
        bool received, failed, removable;
        const char* failure;
    };
    // A row can be removed once its shipment has ended, as received or failed; the three phases
    // under way share the quiet tone and offer nothing. A failure without a reason leaves the text
    // empty.
    const Case cases[] = {
        {Shipment::Phase::of(Shipment::Phase::Case::encrypting), "quiet", false, false, false, ""},
        {Shipment::Phase::of(Shipment::Phase::Case::sending), "quiet", false, false, false, ""},
        {Shipment::Phase::of(Shipment::Phase::Case::onTheWay), "quiet", false, false, false, ""},
        {Shipment::Phase::of(Shipment::Phase::Case::received), "done", true, false, true, ""},
        {Shipment::Phase::failed(), "failed", false, true, true, ""},
        {Shipment::Phase::failed(QStringLiteral("Razem najwyżej 2 GB.")), "failed", false, true, true,
         "Razem najwyżej 2 GB."},
    };
    for (const auto& c : cases) {
        FakeSource source;
        source.list = {shipment(c.phase)};
        SendPanel panel{{.source = source, .canSend = [] { return true; }, .chooseFiles = {}, .reveal = {}}};
        const auto row = panel.shipments().front().toMap();
        const auto name = row[QStringLiteral("tone")].toString().toStdString();
        EXPECT_EQ(row[QStringLiteral("tone")].toString(), QString::fromLatin1(c.tone));
        EXPECT_EQ(row[QStringLiteral("received")].toBool(), c.received) << name;
        EXPECT_EQ(row[QStringLiteral("failed")].toBool(), c.failed) << name;
        EXPECT_EQ(row[QStringLiteral("removable")].toBool(), c.removable) << name;
        EXPECT_EQ(row[QStringLiteral("failure")].toString(), QString::fromUtf8(c.failure)) << name;
        EXPECT_EQ(row[QStringLiteral("recipient")].toString(), "Do: iPhone");
    }
    // A shipment without files has no tile.
    FakeSource empty;
    empty.list = {shipment(Shipment::Phase::of(Shipment::Phase::Case::received), {})};
    SendPanel panel{{.source = empty, .canSend = [] { return true; }, .chooseFiles = {}, .reveal = {}}};
    // With no files the tile is an invalid QVariant, not an empty map, so QML sees it as
    // undefined.
    EXPECT_FALSE(panel.shipments().front().toMap()[QStringLiteral("tile")].isValid());
}

TEST(SendScreen, RecipientsComeInTheirGroupsAndOnlyThoseThatReceiveCanBeChosen)
{
    Screen screen;
    screen.source.items = {file("a.pdf")};
    // Neither flag is set for the user's own devices; the first marks a person, the second an
    // agent. The iPad is made without a mailbox and so cannot receive.
    screen.source.own = {{card("iPhone Ani", DeviceKind::iphone), false, false},
                         {card("iPad", DeviceKind::ipad, false), false, false}};
    // The fourth value is the id that labels are looked up by and that send() reports. Only
    // "zofia" gets a label below.
    screen.source.people = {{card("telefon Zofii", DeviceKind::iphone), true, false, QStringLiteral("zofia")},
                            {card("bez etykiety", DeviceKind::iphone), true, false, QStringLiteral("ktos")}};
    screen.source.agents = {{card("Agent", DeviceKind::agent), false, true}};
    screen.source.labels[QStringLiteral("zofia")] = {QStringLiteral("Zofia"), QStringLiteral("K7Q2"), {}, "Z"};
    screen.show();

    // Five rows, grouped as own devices, people, agents, so index 1 is the iPad and index 2 is
    // Zofia.
    const auto rows = screen.visible("TargetRow");
    ASSERT_EQ(rows.size(), 5u);
    QStringList titles, symbols;
    for (auto* row : rows) {
        titles << row->property("target").toMap()[QStringLiteral("title")].toString();
        symbols << row->property("target").toMap()[QStringLiteral("symbol")].toString();
    }
    // A person without a label is titled with the card's name.
    EXPECT_EQ(titles, (QStringList{"iPhone Ani", "iPad", "Zofia", "bez etykiety", "Agent"}));
    // People share one symbol although their cards are iPhones: the group decides there, not the
    // device.
    EXPECT_EQ(symbols, (QStringList{"iphone", "ipad", "person.crop.circle", "person.crop.circle", "terminal"}));

    screen.click(rows[1]); // cannot receive
    EXPECT_TRUE(screen.source.sentTo.empty());
    screen.click(rows[2]);
    EXPECT_EQ(screen.source.sentTo, (std::vector<QString>{"zofia"}));

    // The own card stops naming its mailbox: the recipients give way to the hint at once.
    screen.sends = false;
    // Changing the flag tells nobody, so the panel has to be asked to look again before the view
    // can follow.
    screen.panel->refresh();
    pump(50);
    EXPECT_TRUE(screen.visible("TargetRow").empty());
    EXPECT_FALSE(screen.visible("SendHint").empty());
}

TEST(SendScreen, GoingBackLetsTheDraftGoButATabKeepsIt)
{
    Screen screen;
    screen.source.items = {file("a.pdf")};
    screen.show();
    EXPECT_EQ(screen.model->screen(), "send");
    // Leaves the send screen without going back, so nothing is discarded.
    screen.model->chooseTab();
    EXPECT_EQ(screen.source.discards, 0);
    // The screen has to be opened again, because going back lets the draft go only from there. The
    // count of 1 then belongs to goBack alone.
    screen.model->open(QString(MenuModel::sendScreen));
    screen.model->goBack();
    EXPECT_EQ(screen.source.discards, 1);
    EXPECT_EQ(screen.model->screen(), "tabs");
}

TEST(SendScreen, AFailedShipmentCanBeTriedAgainAndTakenOffTheList)
{
    Screen screen;
    screen.source.list = {shipment(Shipment::Phase::failed())};
    screen.show();
    const auto rows = screen.visible("ShipmentRow");
    ASSERT_EQ(rows.size(), 1u);
    // Calls the row's retry by name, which checks the path from row to source without depending on
    // where the button stands.
    QMetaObject::invokeMethod(rows[0], "retry");
    EXPECT_EQ(screen.source.retried, (std::vector<QUuid>{screen.source.list[0].id}));
    // The panel takes the id as text without braces and has to find the shipment by it. The entry
    // is still in the list, since FakeSource merely records the retry.
    screen.panel->remove(screen.source.list[0].id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(screen.source.removed, (std::vector<QUuid>{screen.source.list[0].id}));
}

// Uses Screen for its engine, fakes and panel without showing it; its constructor also registers
// the types that the popover's QML needs.
TEST(SendScreen, ReachesTheMenuWhetherGivenBeforeOrAfterItsFirstOpening)
{
    for (const bool before : {true, false}) {
        Screen screen;
        MenuPopover popover{screen.engine, screen.station, screen.desktop, screen.clock};
        // Reads the property from the live content, so it may be called only once the popover has
        // been opened.
        const auto shown = [&] { return qvariant_cast<QObject*>(popover.content()->property("send")); };
        if (before)
            popover.setScreens({.send = screen.panel.get()});
        popover.open(QRect{600, 0, 24, 24});
        ASSERT_TRUE(popover.content()) << before;
        if (!before)
            popover.setScreens({.send = screen.panel.get()});
        EXPECT_EQ(shown(), screen.panel.get()) << before;
        // Empty screens take the panel away from a menu that is already open, so no pointer to it
        // is left in the view.
        popover.setScreens({});
        EXPECT_EQ(shown(), nullptr) << before;
        popover.close();
    }
}

// A menu left closed gives its window and items back; opened soon, it is found as it was, and opened later
// it is made anew with the screens it was given.
TEST(MenuPopoverRelease, AMenuClosedAWhileIsMadeAnewAtItsNextOpening)
{
    Screen screen;
    // A separate clock for the popover, so that the time spent closed can be stepped while the
    // rest of Screen keeps the system clock.
    ManualClock clock;
    MenuPopover popover{screen.engine, screen.station, screen.desktop, clock};
    popover.setScreens({.send = screen.panel.get()});
    popover.open(QRect{600, 0, 24, 24});
    const QQuickItem* first = popover.content();
    ASSERT_TRUE(first);
    popover.close();
    // Five seconds closed is too short for the content to go, so the same item comes back; the
    // twelve seconds further down are long enough.
    clock.advance(std::chrono::seconds{5});
    popover.open(QRect{600, 0, 24, 24});
    EXPECT_EQ(popover.content(), first);
    // Far past the limit, counted from the first closing: opening again has to call off the
    // release that closing had started.
    clock.advance(std::chrono::seconds{30});
    EXPECT_EQ(popover.content(), first) << "an open menu is never given back";

    popover.close();
    clock.advance(std::chrono::seconds{12});
    EXPECT_EQ(popover.content(), nullptr);
    popover.open(QRect{600, 0, 24, 24});
    ASSERT_TRUE(popover.content());
    // The popover remembers its screens apart from the content, so the new view gets the panel
    // without another setScreens().
    EXPECT_EQ(qvariant_cast<QObject*>(popover.content()->property("send")), screen.panel.get());
    EXPECT_TRUE(popover.window().isVisible());
    popover.close();
}

// A second start or a click on the icon can close the menu and open it again before the desktop has told
// of the focus that the closing took away; on a busy desktop that news comes once the new showing is up,
// and it belongs to the closed showing. Only losing the keyboard after having had it closes the menu.
TEST(MenuPopoverFocus, AFocusLossFromBeforeTheOpeningLeavesItOpen)
{
    Screen screen;
    MenuPopover popover{screen.engine, screen.station, screen.desktop, screen.clock};
    popover.open(QRect{600, 0, 24, 24});
    ASSERT_TRUE(test::waitFor([&] { return popover.window().isActive(); }));
    popover.close();
    // The second opening has to start without the keyboard, so the test waits until the window
    // system has taken it away.
    ASSERT_TRUE(test::waitFor([&] { return !popover.window().isActive(); }));

    popover.open(QRect{600, 0, 24, 24});
    emit popover.window().activeChanged(); // the late news, before the new showing has the keyboard
    // Time for a closing that is put off to happen before isOpen() is read.
    pump(50);
    EXPECT_TRUE(popover.isOpen());
    ASSERT_TRUE(test::waitFor([&] { return popover.window().isActive(); }));

    // Once it has the keyboard, another program taking it closes the menu.
    QProcess other;
    // The window gets the name "inny", by which xdotool finds it below.
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("inny"), QStringLiteral("x")});
    const auto activated = [] {
        // Blocks until xdotool ends. While the other window is not up yet the exit code is not 0,
        // and waitFor tries again.
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--classname"),
                                                             QStringLiteral("inny"), QStringLiteral("windowactivate")})
               == 0;
    };
    EXPECT_TRUE(test::waitFor(activated));
    EXPECT_TRUE(test::waitFor([&] { return !popover.isOpen(); }));
    other.kill();
    // Waits for the killed process to end, since a QProcess should not be destroyed while its
    // program still runs.
    other.waitForFinished();
}

} // namespace
} // namespace plivok
