#include "app/welcome/WelcomeWindow.h"
#include "app/ui/Look.h"
#include "app/ui/PreviewSource.h"
#include "app/welcome/WelcomePlacement.h"
#include "platform/desktop/FloatingPanel.h"
#include "tests/app/ui/QmlScene.h"
#include "tests/app/welcome/FlowHarness.h"
#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/Wait.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;

TEST(WelcomePlacement, HangsTheCardUnderTheIconWithinTheScreen)
{
    const QRectF screen{0, 0, 1512, 982};
    struct Case {
        QRectF icon;
        QRectF panel;
        double top;
        double anchor;
        double rise;
    };
    const Case cases[] = {
        {{988, 0, 24, 24}, {745, 0, 510, 718}, 32, 0.5, 20},
        // Near the right edge the card stops 8 short of it, and the icon's place moves across the card.
        {{1488, 0, 24, 24}, {1064, 0, 510, 718}, 32, (1500.0 - 1134) / 370, 20},
        {{0, 0, 20, 30}, {-62, 0, 510, 724}, 38, (10.0 - 8) / 370, 23},
    };
    for (const auto& [icon, panel, top, anchor, rise] : cases) {
        const auto placed = WelcomePlacement::place(icon, screen);
        EXPECT_EQ(placed.panel, panel) << icon.x();
        EXPECT_DOUBLE_EQ(placed.top, top);
        EXPECT_DOUBLE_EQ(placed.anchor, anchor);
        EXPECT_DOUBLE_EQ(placed.rise, rise);
        EXPECT_FALSE(placed.above);
    }
}

TEST(WelcomePlacement, StandsTheCardOverAnIconAtTheBottomOfTheScreen)
{
    const auto placed = WelcomePlacement::place({988, 952, 24, 30}, {0, 0, 1512, 982});
    EXPECT_TRUE(placed.above);
    EXPECT_EQ(placed.panel.bottom(), 982);
    // The card ends 8 above the icon.
    EXPECT_DOUBLE_EQ(placed.panel.top() + placed.top + 556, 952 - 8);
}

TEST(WelcomePlacement, KeepsTheCardInsideWhatPanelsLeaveOfTheScreen)
{
    struct Case {
        const char* what;
        QRectF icon, screen, available;
        double cardLeft, cardTop, rise;
    };
    const Case cases[] = {
        {"tall enough", {900, 0, 24, 24}, {0, 0, 1280, 800}, {0, 24, 1280, 776}, 727, 32, 20},
        {"a little short: slides up over the icon", {900, 0, 24, 24}, {0, 0, 1280, 580}, {0, 0, 1280, 580}, 727, 16, 4},
        // 640 × 400 points: the card's bottom and its buttons stay on the screen, its top runs off.
        {"shorter than the card", {400, 0, 24, 24}, {0, 0, 640, 400}, {0, 0, 640, 400}, 227, -164, -176},
        {"over a bottom panel on a short screen",
         {400, 376, 24, 24},
         {0, 0, 640, 400},
         {0, 0, 640, 376},
         227,
         368 - 556,
         20},
        {"beside a dock on the left", {60, 0, 24, 24}, {0, 0, 1280, 800}, {48, 0, 1232, 800}, 56, 32, 20},
        {"under a top bar, the card would end under a bottom one",
         {900, 0, 24, 24},
         {0, 0, 1280, 620},
         {0, 0, 1280, 590},
         727,
         26,
         14},
    };
    for (const auto& [what, icon, screen, available, cardLeft, cardTop, rise] : cases) {
        const auto placed = WelcomePlacement::place(icon, screen, available);
        EXPECT_DOUBLE_EQ(placed.panel.left() + WelcomePlacement::sideRoom, cardLeft) << what;
        EXPECT_DOUBLE_EQ(placed.panel.top() + placed.top, cardTop) << what;
        EXPECT_DOUBLE_EQ(placed.rise, rise) << what;
    }
}

TEST(WelcomePlacement, FindsAScreenForTheIconOrStandsIn)
{
    const std::vector<QRectF> screens{{0, 0, 1000, 800}, {1000, 0, 1920, 1080}};
    EXPECT_EQ(WelcomePlacement::screenFor({1500, 0, 24, 24}, screens, screens[0]), screens[1]);
    EXPECT_EQ(WelcomePlacement::screenFor({5000, 0, 24, 24}, screens, screens[0]), screens[0]);
    EXPECT_EQ(WelcomePlacement::screenFor({5000, 0, 24, 24}, screens, std::nullopt), QRectF(5000, 0, 24, 24));
    EXPECT_EQ(WelcomePlacement::fallbackIcon(std::nullopt), QRectF(1252, 0, 30, 30));
}

TEST(WelcomeWindow, OnlyCtrlVAloneIsThePasteKeystroke)
{
    const std::tuple<int, Qt::KeyboardModifiers, bool> cases[] = {
        {Qt::Key_V, Qt::ControlModifier, true},
        {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_V, Qt::NoModifier, false},
        {Qt::Key_C, Qt::ControlModifier, false},
    };
    for (const auto& [key, modifiers, paste] : cases) {
        const QKeyEvent event{QEvent::KeyPress, key, modifiers};
        EXPECT_EQ(WelcomeWindow::isPasteShortcut(event), paste) << key << " " << modifiers.toInt();
    }
}

namespace {

// The panel is a real window: these run on a display of their own with a window manager.
#define onScreen()                                                                                                     \
    if (QGuiApplication::platformName() != u"xcb")                                                                     \
    GTEST_SKIP() << "needs a display; run through the welcome.window test"

struct WindowHarness {
    test::FlowHarness h;
    std::vector<bool> highlights;
    std::optional<bool> finished;
    std::unique_ptr<WelcomeWindow> window;

    explicit WindowHarness(MacWelcomeStep step)
    {
        window = std::make_unique<WelcomeWindow>(
            h.flow(step), [] { return std::optional<QRectF>{QRectF{300, 0, 24, 24}}; },
            [this](bool on) { highlights.push_back(on); }, UiEnvironment::Services{.clock = &h.clock});
        window->onFinish = [this](bool openMenu) { finished = openMenu; };
    }
    QQuickItem* card(const char* name) const
    {
        return window->content() ? test::QmlScene::find(window->content(), QString::fromLatin1(name)) : nullptr;
    }
    /// Waits until the card has come in and stands where it takes keys.
    [[nodiscard]] bool arrived(const char* name) const
    {
        return test::waitFor([&] {
            const auto* item = card(name);
            return item && item->property("arrived").toBool();
        });
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QKeyEvent press{QEvent::KeyPress, key, modifiers};
        QCoreApplication::sendEvent(window->panel(), &press);
    }
    /// Shows the panel and waits until the display hands it the keyboard.
    [[nodiscard]] bool showWithKeys() const
    {
        window->show();
        return test::waitFor([&] {
            return QGuiApplication::focusWindow() == window->panel()
                   && test::tool("xdotool", {"getwindowfocus"}).trimmed().toULongLong() == window->panel()->winId()
                   && test::activeWindow() == window->panel()->winId();
        });
    }
    /// Types key names as the owner would, through the display to whichever window has the keyboard.
    static void type(QStringList keys)
    {
        keys.prepend(QStringLiteral("key"));
        test::tool("xdotool", keys);
    }
    /// Once the flow has ended, lets the panel's closing delay pass: what `onFinish` was then told.
    [[nodiscard]] std::optional<bool> closed()
    {
        if (!test::waitFor([&] { return !window->flow().step(); }))
            return std::nullopt;
        h.clock.advance(500ms);
        (void)test::waitFor([&] { return finished.has_value(); });
        return finished;
    }
    [[nodiscard]] QString focused() const
    {
        const auto* item = window->panel()->activeFocusItem();
        return item ? item->objectName() : QString{};
    }
};

} // namespace

TEST(WelcomeWindowOnScreen, ShowsPutsAwayAndComesBackBeforeThePanelLeaves)
{
    onScreen();
    WindowHarness w{MacWelcomeStep::home};
    w.window->show();
    ASSERT_TRUE(w.window->panel());
    EXPECT_TRUE(w.window->stage().shown());
    EXPECT_TRUE(w.window->panel()->isVisible());
    EXPECT_TRUE(test::waitFor([&] { return w.card("card-home") != nullptr; }));
    EXPECT_EQ(w.highlights, std::vector<bool>{true});

    w.key(Qt::Key_Escape);
    w.key(Qt::Key_Escape); // the second does nothing
    EXPECT_FALSE(w.window->stage().shown());
    EXPECT_EQ(w.highlights, (std::vector<bool>{true, false}));

    w.h.clock.advance(200ms);
    w.window->show();
    w.h.clock.advance(400ms);
    EXPECT_TRUE(w.window->panel()->isVisible()); // shown again in time: it stays

    w.key(Qt::Key_Escape);
    w.h.clock.advance(500ms);
    EXPECT_FALSE(w.window->panel()->isVisible());
}

// The panel follows what the display does with it: closed by the window manager, its card is put away,
// and the next click on the icon brings it out rather than putting away what is not there.
TEST(WelcomeWindowOnScreen, APanelTheWindowManagerClosedComesOutOnTheNextShow)
{
    onScreen();
    WindowHarness w{MacWelcomeStep::home};
    ASSERT_TRUE(w.showWithKeys());
    ASSERT_TRUE(w.arrived("card-home"));
    w.type({"alt+F4"});
    ASSERT_TRUE(test::waitFor([&] { return !w.window->panel()->isVisible(); }));
    EXPECT_FALSE(w.window->stage().shown());
    EXPECT_EQ(w.highlights, (std::vector<bool>{true, false}));

    w.window->show();
    EXPECT_TRUE(w.window->stage().shown());
    EXPECT_TRUE(w.window->panel()->isVisible());
}

TEST(WelcomeWindowOnScreen, CtrlVFinishesOnlyAtThePasteStepAndAsksForTheMenu)
{
    onScreen();
    WindowHarness w{MacWelcomeStep::pair};
    w.window->show();
    w.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.window->flow().step(), MacWelcomeStep::pair);

    w.window->flow().noteArrival(Arrival::inlineText(QStringLiteral("hej"), WallTime{}));
    ASSERT_EQ(w.window->flow().step(), MacWelcomeStep::paste);
    EXPECT_TRUE(test::waitFor([&] { return w.card("card-flick") != nullptr; }));
    w.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.window->flow().step(), std::nullopt);
    EXPECT_FALSE(w.finished);
    w.h.clock.advance(500ms);
    ASSERT_TRUE(test::waitFor([&] { return w.finished.has_value(); }));
    EXPECT_EQ(*w.finished, true);
    EXPECT_FALSE(w.window->panel()->isVisible());
    EXPECT_EQ(w.highlights.back(), false);
}

TEST(WelcomeWindow, ShowingWithoutAStepDoesNothing)
{
    WindowHarness w{MacWelcomeStep::flick};
    w.window->flow().close();
    w.window->show();
    EXPECT_FALSE(w.window->panel());
    EXPECT_TRUE(w.highlights.empty());
}

TEST(WelcomeWindowOnScreen, ReturnPressesTheMainButtonOfEachCardInTurn)
{
    onScreen();
    WindowHarness w{MacWelcomeStep::home};
    ASSERT_TRUE(w.showWithKeys());
    ASSERT_TRUE(w.arrived("card-home"));
    // A quick double Return: the second comes while the next card is still coming in, which the owner
    // has not seen yet, so it starts nothing there and gives no consent.
    w.type({"Return", "Return"});
    ASSERT_TRUE(test::waitFor([&] { return w.window->flow().step() == MacWelcomeStep::permissions; }));
    EXPECT_EQ(w.h.login.asked, 1);
    ASSERT_TRUE(w.arrived("card-permissions"));
    EXPECT_EQ(w.window->flow().network(), MacWelcomeFlow::Row::waiting);
    EXPECT_FALSE(w.h.settings.boolean(u"powitanieZgody").value_or(false));

    // Once in, the next card has the keys that the one that left had.
    w.type({"Return"});
    EXPECT_TRUE(test::waitFor([&] { return w.window->flow().network() == MacWelcomeFlow::Row::asking; }));
}

TEST(WelcomeWindowOnScreen, ReturnFinishesOnlyOnceTheFirstThingArrived)
{
    onScreen();
    WindowHarness w{MacWelcomeStep::flick};
    ASSERT_TRUE(w.showWithKeys());
    ASSERT_TRUE(w.arrived("card-flick"));
    // "Później" is no default button. Escape comes after it, so once the card is away Return was read.
    w.type({"Return", "Escape"});
    ASSERT_TRUE(test::waitFor([&] { return !w.window->stage().shown(); }));
    EXPECT_EQ(w.window->flow().step(), MacWelcomeStep::flick);

    w.window->flow().noteArrival(Arrival::inlineText(QStringLiteral("hej"), WallTime{}));
    ASSERT_EQ(w.window->flow().step(), MacWelcomeStep::paste);
    ASSERT_TRUE(w.showWithKeys());
    ASSERT_TRUE(w.arrived("card-flick"));
    w.type({"Return"});
    EXPECT_EQ(w.closed(), true);
}

TEST(WelcomeWindowOnScreen, TabWalksTheButtonsAndSpacePressesTheOneInFocus)
{
    onScreen();
    WindowHarness w{MacWelcomeStep::pair};
    w.h.station->start(false); // the link exists once the Station has read its keys
    ASSERT_TRUE(w.showWithKeys());
    ASSERT_TRUE(w.arrived("card-pair"));
    ASSERT_TRUE(test::waitFor([&] { return !w.window->flow().pairingLink().isEmpty(); }));
    w.type({"Return", "Tab"});
    ASSERT_TRUE(test::waitFor([&] { return w.focused() == u"copy"; })) << w.focused().toStdString();
    EXPECT_EQ(w.window->flow().step(), MacWelcomeStep::pair); // neither button is the default
    EXPECT_TRUE(w.h.clipboard.concealed.isEmpty());
    w.type({"Return"});
    ASSERT_TRUE(test::waitFor([&] { return !w.h.clipboard.concealed.isEmpty(); }));
    EXPECT_EQ(w.h.clipboard.concealed, w.window->flow().pairingLink());

    w.type({"Tab"});
    ASSERT_TRUE(test::waitFor([&] { return w.focused() == u"later"; })) << w.focused().toStdString();
    w.type({"shift+Tab"});
    ASSERT_TRUE(test::waitFor([&] { return w.focused() == u"copy"; })) << w.focused().toStdString();
    w.type({"Tab", "space"});
    // Nothing is paired, so no step follows and the flow ends without the menu.
    EXPECT_EQ(w.closed(), false);
}

TEST(WelcomeWindowOnScreen, EscapeFromTheDisplayPutsTheCardAway)
{
    onScreen();
    WindowHarness w{MacWelcomeStep::home};
    ASSERT_TRUE(w.showWithKeys());
    ASSERT_TRUE(w.arrived("card-home"));
    w.type({"Tab", "Escape"}); // with a button in focus as without
    EXPECT_TRUE(test::waitFor([&] { return !w.window->stage().shown(); }));
}

TEST(WelcomeWindowOnScreen, WithoutACompositorTheDesktopShowsAtTheCardsCorners)
{
    onScreen();
    if (FloatingPanel::compositing())
        GTEST_SKIP() << "a compositor blends the corners itself";
    WindowHarness w{MacWelcomeStep::home};
    w.window->show();
    auto* panel = w.window->panel();
    ASSERT_TRUE(panel);
    const QPoint card = panel->position() + QPoint{int(WelcomePlacement::sideRoom), int(w.window->stage().top())};
    const QColor paper = look::paper.qColor();
    const auto seen = [&](QPoint at) {
        return panel->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    };
    ASSERT_TRUE(w.arrived("card-home"));
    for (int step = 0; step < 40; ++step) {
        w.h.clock.advance(50ms);
        QCoreApplication::processEvents();
    }
    const QColor desktop = seen({panel->screen()->geometry().right() - 2, panel->screen()->geometry().bottom() - 2});
    // The card has come out: its padding is paper, and at least two steps follow home, so the deck
    // shows under it.
    EXPECT_TRUE(test::waitFor([&] { return seen(card + QPoint{8, 200}) == paper; }));
    EXPECT_NE(seen(card + QPoint{185, int(look::cardHeight) + 18}), desktop);
    for (const QPoint corner : {card + QPoint{1, 1}, card + QPoint{int(look::cardWidth) - 2, 1}})
        EXPECT_EQ(seen(corner), desktop) << corner.x();
    // Beside the deck, where the card's shadow would fall, lies the desktop too.
    EXPECT_EQ(seen(card + QPoint{-20, 100}), desktop);
}

namespace {

class RedPreviews final : public PreviewSource {
public:
    Task<std::optional<QImage>> preview(std::filesystem::path, int pixels) override
    {
        QImage image{pixels, pixels * 4 / 3, QImage::Format_RGB32};
        image.fill(Qt::red);
        co_return image;
    }
};

} // namespace

TEST(WelcomeWindowOnScreen, TheTiltedPictureOfTheFirstThingHasSmoothEdges)
{
    onScreen();
    // What the display shows, not a grab of the scene: the software renderer draws a window its own way.
    test::QmlScene scene{{.previews = std::make_shared<RedPreviews>()}};
    auto* root = scene.load(QStringLiteral(R"(
        import Plivok.Welcome
        Rectangle {
            width: 300; height: 240; color: "white"
            ThingSlot { anchors.fill: parent; arrived: true; kind: "photo"; file: "/photos/a.jpg" }
        })"));
    ASSERT_TRUE(root);
    const auto seen = [&] {
        const QPoint at = scene.window().position();
        return scene.window().screen()->grabWindow(0, at.x(), at.y(), 300, 240).toImage();
    };
    const auto red = [](QColor c) { return c.red() >= 250 && c.green() <= 5 && c.blue() <= 5; };
    ASSERT_TRUE(test::waitFor([&] { return red(seen().pixelColor(150, 134)); })) << "the picture is there";
    scene.settle(1500); // the fall has ended
    const QImage shot = seen();

    // Leftwards from the middle along the straight part of its edge, each row leaves the picture
    // through a blend of it and what lies beside it.
    int rows = 0;
    int hard = 0;
    for (int y = 110; y < 160; ++y, ++rows) {
        int x = 150;
        while (x > 3 && red(shot.pixelColor(x, y)))
            --x;
        ASSERT_GT(x, 3) << y;
        hard += shot.pixelColor(x, y) == shot.pixelColor(x - 2, y);
    }
    EXPECT_LE(hard, rows / 10) << hard << " of " << rows << " rows step straight off the picture";
}
