// The tray's menu as the program puts it together shows the open request to a phone as its tag.
#include "app/hub/Station.h"
#include "app/shell/ShellQml.h"
#include "app/shell/StatusBarFront.h"
#include "app/statusbar/ClipboardWriter.h"
#include "base/Await.h"
#include "capsules/MacLinka.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/Opener.h"
#include "tests/app/hub/StationParts.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using Phase = MacLinka::Phase;

// Holds every request's sending open, as a slow relay would.
class HeldPost final : public AskPost {
public:
    // Completions in the order of the calls. Nothing here removes one after it is answered, so
    // front() stays the first request's.
    std::vector<Completion<QString>> held;
    bool canSend() const override { return true; }
    std::optional<RelayAccount> account() const override { return std::nullopt; }
    // Stores its completion and suspends, so the request counts as being sent until a test calls
    // succeed on the held entry. The card and the account are ignored.
    Task<QString> send(ShareSource, DeviceCard, QString, std::optional<RelayAccount>) override
    {
        co_return co_await suspend<QString>([this](Completion<QString> done) { held.push_back(std::move(done)); });
    }
    void settleUpload(const QString&) override {}
};

// Members are built from top to bottom and hold references to those above them, so their order
// matters: the station needs the settings, stores and clock, and linka needs post.
struct Front {
    fs::path root = test::freshFolder("front");
    ManualClock clock;
    Settings settings{root / "settings.json"};
    MemorySecretStore keys;
    MemorySharedStore shared;
    DesktopClipboard desktopClipboard;
    ClipboardWriter clipboard{desktopClipboard};
    ProcessRunner runner{clock};
    Opener opener{runner, {}, {}};
    Station station{test::stationParts(root, settings, keys, shared, clock, clock, {.clipboard = &clipboard})};
    HeldPost post;
    MacLinka linka{post, clock, root / "scratch"};
    QQmlEngine engine;
    std::unique_ptr<StatusBarFront> front;

    Front()
    {
        ShellQml::install(engine, {.clock = &clock});
        front = std::make_unique<StatusBarFront>(StatusBarFront::Parts{.station = station,
                                                                       .linka = &linka,
                                                                       .clock = clock,
                                                                       .engine = engine,
                                                                       .clipboard = clipboard,
                                                                       .opener = opener,
                                                                       .downloads = root / "Downloads"});
        // Opened by hand at a 24 by 24 place on the top edge, so no tray has to be running.
        // Visibility checks need the window exposed first.
        front->popover().open(QRect(600, 0, 24, 24));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&front->popover().window()));
    }
    // The front goes first, while the engine, station and linka it was given still exist.
    ~Front() { front.reset(); }

    // Walks the item tree with its own stack, top and hidden items included. A type written in QML
    // has a class name like RequestTag_QMLTYPE_12, so the added underscore keeps "RequestTag" from
    // matching a longer name such as RequestTagRow. The last child is taken first, so the result
    // is not in reading order.
    [[nodiscard]] std::vector<QQuickItem*> below(QQuickItem* top, const char* type) const
    {
        std::vector<QQuickItem*> found, open{top};
        while (!open.empty()) {
            auto* item = open.back();
            open.pop_back();
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type) + u'_'))
                found.push_back(item);
            for (auto* child : item->childItems())
                open.push_back(child);
        }
        return found;
    }

    /// The tag on screen and the words it shows; nothing while none hangs.
    [[nodiscard]] std::optional<QStringList> shownTag() const
    {
        const auto tags = below(front->popover().content(), "RequestTag");
        // A tag that is still in the tree but fully transparent counts as not shown, and so do two
        // tags at once.
        if (tags.size() != 1 || !tags.front()->isVisible() || tags.front()->property("cardOpacity").toDouble() == 0)
            return std::nullopt;
        QStringList words;
        for (auto* label : below(tags.front(), "PlainLabel"))
            if (label->isVisible() && !label->property("text").toString().isEmpty())
                words << label->property("text").toString();
        return words;
    }

    // Polls, because the menu may follow the model a few turns later. The words must equal a
    // label's whole text; a part of it does not match.
    [[nodiscard]] bool shows(const QString& words) const
    {
        return test::waitFor([&] {
            const auto tag = shownTag();
            return tag && tag->contains(words);
        });
    }
};

DeviceCard phone()
{
    DeviceCard card;
    card.kind = DeviceKind::iphone;
    card.name = QStringLiteral("iPhone Ani");
    // Any fixed bytes will do, as HeldPost never uses the card.
    card.pub.fill(7);
    return card;
}

} // namespace

TEST(RequestTagFront, TheOpenRequestHangsInTheTraysMenuUntilItEnds)
{
    Front front;
    EXPECT_FALSE(front.shownTag());
    front.linka.ask(AskWant::photo, phone());
    ASSERT_TRUE(front.shows(QStringLiteral("Zdjęcie na komputer")));
    EXPECT_TRUE(front.shows(QStringLiteral("iPhone Ani")));

    // Ends the held sending with the share's name. The coroutine's result may arrive in a later
    // turn, so the phase is waited for before the request is settled.
    front.post.held.front().succeed(QStringLiteral("udzial"));
    ASSERT_TRUE(test::waitFor([&] { return front.linka.tag() && front.linka.tag()->phase == Phase::waiting; }));
    front.linka.settle(Phase::declined);
    EXPECT_TRUE(front.shows(QStringLiteral("Nie teraz")));
    // Time moves only here: the notice's time plus the time it takes to leave, in one step. The
    // model must drop the tag at once, while the screen is given time to follow.
    front.clock.advance(MacLinka::noticeTime + MacLinka::leaveTime);
    EXPECT_FALSE(front.linka.tag());
    EXPECT_TRUE(test::waitFor([&] { return !front.shownTag(); }));
}

TEST(RequestTagFront, TheTagsCancelButtonStopsTheWait)
{
    // The sending is never completed in this test, so only the button can end the request.
    Front front;
    front.linka.ask(AskWant::file, phone());
    ASSERT_TRUE(front.shows(QStringLiteral("Plik na komputer")));
    const auto tags = front.below(front.front->popover().content(), "RequestTag");
    ASSERT_EQ(tags.size(), 1u);
    auto* cancel = tags.front()->findChild<QQuickItem*>(QStringLiteral("cancel"));
    ASSERT_TRUE(cancel);
    // Pressed once the tag has come down to where it hangs.
    ASSERT_TRUE(test::waitFor([&] { return tags.front()->property("stringLength").toDouble() == 37; }));
    auto& window = front.front->popover().window();
    // The button's middle in scene coordinates, which are the window's own; the event also wants
    // the global position.
    const auto at = cancel->mapToScene({cancel->width() / 2, cancel->height() / 2}).toPoint();
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt's buttons are those held after the event: the left one on a press, none on its
        // release.
        const auto buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event{type, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier};
        QCoreApplication::sendEvent(&window, &event);
    }
    // The clock stands still, so the tag remains to be read in its last phase.
    ASSERT_TRUE(test::waitFor([&] { return front.linka.tag() && front.linka.tag()->phase == Phase::gone; }));
}

} // namespace plivok
