// The console's window and its card under the icon on a display of their own, over the console model
// against the stand-in console server in this process.
#include "app/console/window/ReruvuOkno.h"
#include "app/console/window/lock/ConsolePrompt.h"
#include "app/console/window/popover/ReruvuPopover.h"
#include "app/shell/ShellQml.h"
#include "base/Strings.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "tools/serwer/StandInConsole.h"

#include "tests/support/Wait.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace plivok {
namespace {

// Members are destroyed in reverse order, so the window goes before the engine and the console
// model it was built on. The clock, whose address the engine's installation was given, goes last.
struct Desk {
    explicit Desk(StandInConsole::Options options = {}) : console(std::move(options))
    {
        ShellQml::install(engine, {.clock = &clock});
        console.start();
    }

    SystemClock clock;
    StandInConsole console;
    QQmlEngine engine;
    ReruvuOkno window{engine, console.model()};
};

// The same, with the operator key asking for its PIN in the window's own prompt before each signature.
struct AskingDesk {
    AskingDesk()
    {
        ShellQml::install(engine, {.clock = &clock});
        // The prompt is handed to the window before the console starts, so there is somewhere to
        // show an ask by the time a signature needs a PIN.
        window.setPytanie(&prompt);
        console.start();
    }
    /// Shows the window and waits until it has the keys.
    QQuickWindow* shown()
    {
        window.show();
        auto* shown = window.okno();
        // Exposed is not enough here: the tests type Return into this window, so it must be active
        // too. EXPECT is used because gtest's ASSERT returns nothing and cannot stand in a
        // function with a result; a timeout is reported and the caller goes on.
        EXPECT_TRUE(test::waitFor([&] { return shown->isExposed() && shown->isActive(); }));
        return shown;
    }
    [[nodiscard]] ReruvuStan::Kind stan() { return console.model().stan().kind; }

    SystemClock clock;
    QQmlEngine engine;
    // The callback uses a window declared further down, so it may run only once the whole desk is
    // built. The prompt itself stands before the console because the console keeps its address
    // from construction on.
    ConsolePrompt prompt{[this] { window.show(); }};
    StandInConsole console{{.prompt = &prompt}};
    ReruvuOkno window{engine, console.model()};
};

// The window over a console model that has no key yet and makes one in software, asking in the window's
// own prompt for its passphrase.
struct KeylessDesk {
    KeylessDesk()
    {
        ShellQml::install(engine, {.clock = &clock});
        // With one thread, work given to this pool runs one piece at a time, in order.
        keychain.setMaxThreadCount(1);
        window.setPytanie(&prompt);
        test::run(model.start());
    }
    /// Shows the window and presses "Zrób klucz" in it.
    QQuickWindow* makeKey()
    {
        window.show();
        auto* shown = window.okno();
        EXPECT_TRUE(test::waitFor([&] { return shown->isExposed(); }));
        // The button is found by its translated text, so the search goes through tx just as the
        // label does.
        auto* button = withText(shown->contentItem(), tx("Zrób klucz"));
        // A missing button is reported here, and the check below keeps it from being dereferenced.
        // The caller then fails on whatever the press should have led to.
        EXPECT_TRUE(button);
        if (button)
            QTest::mouseClick(shown, Qt::LeftButton, {},
                              button->mapToScene({button->width() / 2, button->height() / 2}).toPoint());
        return shown;
    }
    // The first shown item under `root` whose text is `text`.
    static QQuickItem* withText(QQuickItem* root, const QString& text)
    {
        // The search goes depth first: a child is compared before its own children, and the next
        // sibling comes only after that whole branch. A hidden item is skipped together with
        // everything under it.
        for (auto* child : root->childItems()) {
            if (!child->isVisible())
                continue;
            // An item with no such property gives an invalid QVariant, whose string is empty, so
            // it never matches a label that has text.
            if (child->property("text").toString() == text)
                return child;
            if (auto* found = withText(child, text))
                return found;
        }
        return nullptr;
    }

    SystemClock clock;
    CurlHttpClient http{clock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    QQmlEngine engine;
    ConsolePrompt prompt{[this] { window.show(); }};
    // The model is built from references to the clock, client, store, pool and prompt, so all of
    // them are declared above it and outlive it. The window, which refers to the model, comes
    // after.
    Reruvu model{{.clock = clock,
                  .http = http,
                  .secrets = secrets,
                  .keychain = keychain,
                  .klucz = Reruvu::Environment::Keys::of({secrets, prompt, std::nullopt})}};
    ReruvuOkno window{engine, model};
};

TEST(ConsoleWindow, ShowingTwiceBringsTheOneWindowForward)
{
    Desk d;
    EXPECT_EQ(d.window.okno(), nullptr);
    d.window.show();
    auto* first = d.window.okno();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return first->isExposed() && first->isActive(); }));
    EXPECT_EQ(first->title(), "Reruvu");
    EXPECT_EQ(first->minimumSize(), QSize(1120, 720));
    // The test's screen is 1280 × 800, less than the window would take.
    const auto free = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The wished size is first cut to the free area and then raised to the minimum. With all of
    // 1280 × 800 free, 1368 × 896 becomes 1280 × 800 and stays so; with 1000 × 700 free it would
    // become 1120 × 720.
    EXPECT_EQ(first->size(), QSize(1368, 896).boundedTo(free).expandedTo(QSize(1120, 720)));
    d.window.show();
    EXPECT_EQ(d.window.okno(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST(ConsoleWindow, ClosingItEndsAnOpenSessionAndTheNextShowingIsANewWindow)
{
    Desk d;
    d.console.open();
    d.window.show();
    auto* first = d.window.okno();
    ASSERT_TRUE(test::waitFor([&] { return first->isExposed(); }));
    first->close();
    // Checked with no wait: the window must be given up within close() itself, not at a later turn
    // of the event loop.
    EXPECT_EQ(d.window.okno(), nullptr);
    EXPECT_EQ(d.console.model().stan(), ReruvuStan::zamkniety(QStringLiteral("Okno zostało zamknięte.")));
    d.window.show();
    ASSERT_NE(d.window.okno(), nullptr);
    ASSERT_TRUE(test::waitFor([&] { return d.window.okno()->isExposed(); }));
}

TEST(ConsoleWindow, ClosingItWhileOpeningEndsTheLoginAndWhileClosedChangesNothing)
{
    Desk d;
    // Held signatures keep the login under way, so the window is certain to close in the middle of
    // it.
    d.console.holdSignatures(true);
    d.console.spawn(d.console.model().open());
    d.window.show();
    d.window.okno()->close();
    EXPECT_EQ(d.console.model().stan(), ReruvuStan::zamkniety(QStringLiteral("Okno zostało zamknięte.")));
    // The login that comes through afterwards is not kept.
    d.console.holdSignatures(false);
    // Lets the released login run to its end; without this the checks below would pass merely
    // because it had not finished yet.
    d.console.settle();
    EXPECT_EQ(d.console.model().klient(), nullptr);
    EXPECT_EQ(d.console.model().stan(), ReruvuStan::zamkniety(QStringLiteral("Okno zostało zamknięte.")));

    d.console.model().close(QStringLiteral("Zamknięty ręcznie."));
    // The generation is compared as well as the state, because closing an already closed console
    // again could leave an equal state behind. The reason given by hand must also survive the
    // window's closing.
    const auto generation = d.console.model().pokolenie();
    d.window.show();
    d.window.okno()->close();
    EXPECT_EQ(d.console.model().pokolenie(), generation);
    EXPECT_EQ(d.console.model().stan(), ReruvuStan::zamkniety(QStringLiteral("Zamknięty ręcznie.")));
}

TEST(ConsoleWindow, ClosingItWhileTheLoginAsksForThePinTakesTheAskAwayAndTheNextOpeningAsksAfresh)
{
    AskingDesk d;
    auto* first = d.shown();
    QTest::keyClick(first, Qt::Key_Return); // "Otwórz"
    ASSERT_TRUE(test::waitFor([&] { return d.prompt.shown(); }));
    EXPECT_EQ(d.stan(), ReruvuStan::Kind::otwiera);
    first->close();
    // The ask must be gone as soon as close() returns, hence no wait.
    EXPECT_FALSE(d.prompt.shown());
    EXPECT_EQ(d.console.model().stan(), ReruvuStan::zamkniety(QStringLiteral("Okno zostało zamknięte.")));
    EXPECT_TRUE(d.console.settle()) << "the login that asked has ended";

    auto* second = d.shown();
    EXPECT_FALSE(d.prompt.shown()) << "the ask came back with the next window";
    QTest::keyClick(second, Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return d.prompt.shown(); }));
    // The second ask is answered to show that the cancelled one left nothing behind that would
    // block a login.
    EXPECT_TRUE(d.prompt.answer(QStringLiteral("1234"), {}));
    ASSERT_TRUE(test::waitFor([&] { return d.stan() == ReruvuStan::Kind::otwarty; }));
    EXPECT_FALSE(d.prompt.shown());
}

TEST(ConsoleWindow, ClosingItWhileACommandAsksForThePinTakesTheAskAwayAndSignsNothing)
{
    AskingDesk d;
    auto* first = d.shown();
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return d.prompt.shown(); }));
    d.prompt.answer(QStringLiteral("1234"), {});
    ASSERT_TRUE(test::waitFor([&] { return d.stan() == ReruvuStan::Kind::otwarty; }));
    // The login must have ended completely before the command begins, so that the settle after the
    // closing speaks of the command alone.
    ASSERT_TRUE(d.console.settle());

    d.console.model().setKarta(Reruvu::KartaPolecenia{
        .rodzaj = "sprzatnij_teraz", .tytul = "Sprzątnij teraz", .powod = QStringLiteral("porządki")});
    // Return goes to the item with the focus, so some item in the window must hold it before the
    // key is sent.
    ASSERT_TRUE(test::waitFor([&] { return first->activeFocusItem() != nullptr; }));
    QTest::qWait(600);                      // the card has come up
    QTest::keyClick(first, Qt::Key_Return); // "Podpisz"
    ASSERT_TRUE(test::waitFor([&] { return d.prompt.shown(); }));
    first->close();
    EXPECT_FALSE(d.prompt.shown());
    // The command's card goes with the window, so the next window cannot offer the same command
    // again.
    EXPECT_FALSE(d.console.model().karta());
    EXPECT_TRUE(d.console.settle()) << "the command that asked has ended";

    d.shown();
    EXPECT_FALSE(d.prompt.shown()) << "the ask came back with the next window";
    EXPECT_EQ(d.console.model().stan(), ReruvuStan::zamkniety(QStringLiteral("Okno zostało zamknięte.")));
}

TEST(ConsoleWindow, ClosingItWhileAKeyAsksForItsPassphraseTakesTheAskAwayAndMakesNothing)
{
    KeylessDesk d;
    auto* first = d.makeKey();
    ASSERT_TRUE(test::waitFor([&] { return d.prompt.shown(); }));
    // Making the key counts as under way while the passphrase is still being asked for; the
    // closing below has to take back this flag as well as the prompt.
    EXPECT_TRUE(d.model.robiKlucz());
    first->close();
    EXPECT_FALSE(d.prompt.shown());
    EXPECT_FALSE(d.model.robiKlucz());
    EXPECT_EQ(d.model.stan().kind, ReruvuStan::Kind::bezKlucza);
    // Nothing may have reached the store under the key's name, or a later start could find a key
    // that the operator had given up.
    EXPECT_FALSE(d.secrets.load(ReruvuKlucz::item.toString()));

    d.window.show();
    ASSERT_TRUE(test::waitFor([&] { return d.window.okno()->isExposed(); }));
    EXPECT_FALSE(d.prompt.shown()) << "the ask came back with the next window";
    d.makeKey();
    EXPECT_TRUE(test::waitFor([&] { return d.prompt.shown(); })) << "the next press asks afresh";
}

TEST(ConsoleWindow, InputInItCountsAsTheOperatorsActivity)
{
    Desk d;
    d.window.show();
    auto* window = d.window.okno();
    ASSERT_TRUE(test::waitFor([&] { return window->isExposed(); }));
    const auto before = d.console.model().ostatniRuch();
    // The wait moves the clock on. The comparison below is strict, so input within the same tick
    // as the earlier reading would fail even if it had been counted.
    QTest::qWait(20);
    QTest::keyClick(window, Qt::Key_Shift);
    EXPECT_GT(d.console.model().ostatniRuch(), before);
    const auto afterKey = d.console.model().ostatniRuch();
    QTest::qWait(20);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_GT(d.console.model().ostatniRuch(), afterKey);
    const auto afterClick = d.console.model().ostatniRuch();
    QTest::qWait(20);
    QTest::mouseMove(window, QPoint(400, 300));
    EXPECT_GT(d.console.model().ostatniRuch(), afterClick);
    // The middle button is no press of the operator's.
    const auto afterMove = d.console.model().ostatniRuch();
    // Without the wait, a press wrongly counted could carry the same time as the move and pass
    // unnoticed.
    QTest::qWait(20);
    QTest::mouseClick(window, Qt::MiddleButton, {}, QPoint(400, 300));
    EXPECT_EQ(d.console.model().ostatniRuch(), afterMove);
}

TEST(ConsoleWindow, TheCardsButtonPutsTheCardAwayAndBringsTheWindow)
{
    Desk d;
    int windows = 0;
    // The callback only counts: the desk's own window is never shown in this test, and what is
    // checked is that the card asks for it once.
    ReruvuPopover card{d.engine, d.console.model(), d.window.paleta(), [&] { ++windows; }};
    card.open(QRect(600, 0, 24, 24));
    EXPECT_TRUE(card.isOpen());
    // Opening a card that is already open must leave it open and usable; the Return below goes to
    // it after this second call.
    card.open(QRect(600, 0, 24, 24));
    ASSERT_TRUE(test::waitFor([] { return QGuiApplication::focusWindow() != nullptr; }));
    // Return is the card's main button: the window comes, and the closed console starts opening.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    EXPECT_FALSE(card.isOpen());
    EXPECT_EQ(windows, 1);
    // The card starts the opening on the model itself, so the console gets to open although no
    // console window exists.
    ASSERT_TRUE(test::waitFor([&] { return d.console.model().stan().kind == ReruvuStan::Kind::otwarty; }));
}

} // namespace
} // namespace plivok
