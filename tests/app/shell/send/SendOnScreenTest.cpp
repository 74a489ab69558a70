// Sending as the owner does it on a desktop: something dragged out of another program onto the tray
// icon, a recipient clicked in the menu, and the phone on the other side of the stand-in relay.
#include "app/hub/Station.h"
#include "app/send/Outbox.h"
#include "app/shell/ShellQml.h"
#include "app/shell/ShellRevealer.h"
#include "app/shell/StatusBarFront.h"
#include "app/statusbar/ClipboardWriter.h"
#include "app/statusbar/PlivPad.h"
#include "app/statusbar/Pocket.h"
#include "kit/parcels/ParcelReceiver.h"
#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "platform/Settings.h"
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/Opener.h"
#include "tests/app/hub/StationParts.h"
#include "tests/app/send/SendFixtures.h"
#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace plivok {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// A panel along the top edge whose tray embeds the icon, so that the icon has a place on screen.
struct Tray {
    SystemClock clock;
    ProcessRunner runner{clock};
    std::optional<RunningProcess> trayer;
    Tray()
    {
        ProcessSpec spec;
        spec.program = "/usr/bin/trayer";
        spec.arguments = {"--edge",      "top",     "--align",       "right", "--height",          "24",
                          "--widthtype", "request", "--SetDockType", "true",  "--SetPartialStrut", "true"};
        spec.environment = ProcessRunner::currentEnvironment();
        const auto log = test::freshFolder("trayer") / "log";
        trayer.emplace(runner.start(spec, log, log));
        EXPECT_TRUE(test::waitFor([] { return StatusItem::trayAvailable(); }));
    }
    ~Tray()
    {
        if (trayer)
            trayer->terminate();
    }
};

/// A panel that draws the icon itself from what it hears over the bus, as most desktops' trays do: it
/// never tells where the icon is.
struct NotifierTray {
    SystemClock clock;
    ProcessRunner runner{clock};
    std::optional<RunningProcess> watcher;
    NotifierTray()
    {
        ProcessSpec spec;
        spec.program = fs::path(qEnvironmentVariable("PLIVOK_BIN").toStdString()) / "desktop_sni_watcher";
        spec.environment = ProcessRunner::currentEnvironment();
        const auto log = test::freshFolder("watcher") / "log";
        watcher.emplace(runner.start(spec, log, log));
        EXPECT_TRUE(test::waitFor([&] { return test::readAll(log).startsWith("ready"); }));
    }
    ~NotifierTray()
    {
        if (watcher)
            watcher->terminate();
    }
};

/// This computer with its tray icon and menu, sending over the stand-in relay to the owner's phone.
struct Desktop {
    fs::path root = test::freshFolder("desktop");
    test::InProcessRelay relay;
    SystemClock clock;
    SystemClock linkClock;
    CurlHttpClient curl{clock};
    RelayAccount account = relay.account();
    BoxKeys phoneKeys = BoxKeys::generate();
    DeviceIdentity mac{X25519::PrivateKey::generate()};
    DeviceIdentity phoneId{X25519::PrivateKey::generate()};
    DeviceCard phoneCard{phoneId, DeviceKind::iphone, u"iPhone Ani", account.server, phoneKeys.box, phoneKeys.ownPost};
    DirectUploader uploader{curl, clock};
    ParcelSender sender{mac.copy(),
                        uploader,
                        root / "parcels",
                        [this](const UrlText& at) { return std::make_shared<BoxClient>(at, curl, clock); },
                        test::copyingCleaner(),
                        [this] { return clock.now(); }};
    test::TestPostbox postbox;
    Outbox outbox{{postbox, clock, root / "work"}};

    Settings settings{root / "settings.json"};
    MemorySecretStore keys;
    MemorySharedStore shared;
    DesktopClipboard desktopClipboard;
    ClipboardWriter clipboard{desktopClipboard};
    ProcessRunner runner{clock};
    Opener opener{runner, {}, {}};
    std::unique_ptr<StatusBarFront> front;
    ShellRevealer revealer{[this] { return front.get(); }};
    Station station{test::stationParts(root, settings, keys, shared, clock, linkClock,
                                       {.clipboard = &clipboard, .revealer = &revealer})};
    QQmlEngine engine;

    Desktop()
    {
        test::run(std::make_shared<BoxClient>(account.server, curl, clock)->registerBox(phoneKeys, account.token));
        postbox.parcelSender = &sender;
        postbox.account = account;
        postbox.devices = {phoneCard};
        uploader.onProgress = [this](const QString& share, double f) {
            postbox.progress[share] = f;
            outbox.noteUploadProgress();
        };
        ShellQml::install(engine, {.clock = &clock});
        front = std::make_unique<StatusBarFront>(StatusBarFront::Parts{.station = station,
                                                                       .postbox = nullptr,
                                                                       .outbox = &outbox,
                                                                       .canSend = [] { return true; },
                                                                       .clock = clock,
                                                                       .engine = engine,
                                                                       .clipboard = clipboard,
                                                                       .opener = opener,
                                                                       .downloads = root / "Downloads"});
        front->setItemVisible(true);
    }
    ~Desktop() { front.reset(); }

    [[nodiscard]] bool onSendScreen()
    {
        return front->popover().isOpen() && front->popover().model().screen() == "send";
    }

    /// The first visible item of the menu whose QML type is `type`.
    QQuickItem* find(const char* type)
    {
        std::function<QQuickItem*(QQuickItem*)> visit = [&](QQuickItem* item) -> QQuickItem* {
            if (!item->isVisible())
                return nullptr;
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String(type) + u'_'))
                return item;
            for (auto* child : item->childItems())
                if (auto* found = visit(child))
                    return found;
            return nullptr;
        };
        return front->popover().content() ? visit(front->popover().content()) : nullptr;
    }

    test::PhoneInbox inbox;
};

/// Another program with a square to drag from, at a place of the test's choosing.
struct DragSource {
    QProcess process;
    DragSource(QPoint at, const std::vector<fs::path>& files, const QStringList& more = {})
    {
        QStringList arguments{QString::number(at.x()), QString::number(at.y())};
        for (const auto& file : files)
            arguments << QString::fromStdString(file.string());
        arguments << more;
        process.start(qEnvironmentVariable("PLIVOK_BIN") + "/send_drag_source", arguments);
        EXPECT_TRUE(test::waitFor([this] {
            process.waitForReadyRead(20);
            return process.readAllStandardOutput().contains("ready");
        }));
    }
    ~DragSource()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
    /// Its square is on screen at `at`, where a press lands on it.
    [[nodiscard]] bool shownAt(QPoint at) const
    {
        const auto windows =
            test::tool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(process.processId())})
                .trimmed()
                .split('\n');
        for (const auto& window : windows) {
            if (window.isEmpty())
                continue;
            const auto shell = test::tool("xdotool", {"getwindowgeometry", "--shell", QString::fromLatin1(window)});
            if (shell.contains("X=" + QByteArray::number(at.x()) + "\n")
                && shell.contains("Y=" + QByteArray::number(at.y()) + "\n"))
                return true;
        }
        return false;
    }
};

QStringList point(QPointF at)
{
    return {QString::number(int(at.x())), QString::number(int(at.y()))};
}

TEST(SendOnScreen, ADragFromAnotherProgramLandsOnTheIconAndReachesThePhone)
{
    Tray tray;
    Desktop desk;
    ASSERT_TRUE(desk.front->drops()->watching()) << "the display tells of drags";
    ASSERT_TRUE(test::waitFor([&] { return desk.front->iconFrame().has_value(); }, 20s));
    const QRect icon = *desk.front->iconFrame();

    const fs::path file = test::freshFolder("files") / "zdjęcie #1 50%.txt";
    const QByteArray bytes = "Zażółć gęślą jaźń, bajty z innego programu";
    test::writeAll(file, bytes);
    DragSource source{{200, 500}, {file}};

    // Pressed on the other program's square and moved: the icon offers itself.
    test::tool("xdotool", {"mousemove", "260", "560", "mousedown", "1"});
    test::tool("xdotool", {"mousemove", "280", "560", "sleep", "0.1", "mousemove", "300", "540"});
    ASSERT_TRUE(test::waitFor([&] { return desk.front->bar().drawnIcon() == IconState{IconState::Look::offer}; }))
        << "the drag watch saw the drag";
    ASSERT_NE(desk.front->drops()->pliv().pad(), nullptr);
    EXPECT_TRUE(desk.front->drops()->pliv().pad()->isVisible());

    // Near the icon the landing field opens under it.
    const QPointF near = QRectF(icon).center() + QPointF(-60, 120);
    test::tool("xdotool", {"mousemove", "--sync", point(near)[0], point(near)[1]});
    auto* pocket = [&]() -> Pocket* {
        test::waitFor([&] {
            auto* made = desk.front->drops()->pliv().pocket();
            return made && made->shown();
        });
        return desk.front->drops()->pliv().pocket();
    }();
    ASSERT_TRUE(pocket && pocket->shown());
    const QRect field = *pocket->frame();

    // Over the field it lights, and the icon shows the drag over it.
    test::tool("xdotool", {"mousemove", point(field.center())[0], point(field.center())[1], "sleep", "0.1", "mousemove",
                           QString::number(field.center().x() + 4), point(field.center())[1]});
    ASSERT_TRUE(test::waitFor([&] { return pocket->lit(); }));
    EXPECT_EQ(desk.front->bar().drawnIcon(), IconState{IconState::Look::over});

    // Let go: the Outbox takes the file, and the menu opens on the send screen.
    test::tool("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitFor([&] { return desk.onSendScreen(); }));
    ASSERT_EQ(desk.outbox.draft().size(), 1u);
    EXPECT_EQ(desk.outbox.draft()[0].url, file) << "the name keeps its \"#\", \"%\" and space";
    EXPECT_TRUE(test::waitFor([&] { return !desk.front->drops()->watch().active(); }));
    EXPECT_EQ(desk.front->bar().drawnIcon(), IconState{IconState::Look::idle});

    // A click on the phone's row sends it there.
    QQuickItem* row = nullptr;
    QPointF at;
    QElapsedTimer still;
    still.start();
    // The screen slides in and the menu grows: the row is clicked once it has come to rest inside it.
    ASSERT_TRUE(test::waitFor([&] {
        row = desk.find("TargetRow");
        if (!row)
            return false;
        const QPointF now = row->mapToGlobal(QPointF(row->width() / 2, row->height() / 2));
        const QRect window = desk.front->popover().window().geometry();
        if (std::exchange(at, now) != now || !window.adjusted(0, 0, 0, -8).contains(now.toPoint()))
            still.restart();
        return still.elapsed() > 300;
    }));
    test::tool("xdotool", {"mousemove", "--sync", point(at)[0], point(at)[1], "click", "1"});
    ASSERT_TRUE(test::waitFor([&] { return !desk.outbox.shipments().empty(); }));

    desk.inbox.listen(desk.phoneKeys, desk.phoneId, desk.root / "phone",
                      std::make_shared<BoxClient>(desk.account.server, desk.curl, desk.clock), desk.clock);
    ASSERT_TRUE(test::waitFor([&] { return !desk.inbox.got.empty(); }, 30s));
    EXPECT_EQ(desk.inbox.got[0].first, "zdjęcie #1 50%.txt");
    EXPECT_EQ(desk.inbox.got[0].second, bytes);
    // The menu is open, so the relay is asked, and the row ends in "Odebrano".
    ASSERT_TRUE(test::waitFor(
        [&] { return desk.outbox.shipments().front().phase.which == Shipment::Phase::Case::received; }, 30s));
    auto* shipment = desk.find("ShipmentRow");
    ASSERT_NE(shipment, nullptr);
    EXPECT_EQ(shipment->property("shipment").toMap()[QStringLiteral("status")].toString(), "Odebrano");
}

// The toolkit settles once per process whether its icons go over the bus, so this runs in a process of
// its own (SendUnderNotifier).
TEST(SendUnderNotifier, TheFieldWaitsWhereTheMenuHangsForADragFromAnotherProgram)
{
    NotifierTray tray;
    Desktop desk;
    ASSERT_TRUE(desk.front->drops()->watching());
    ASSERT_TRUE(test::waitFor([] { return StatusItem::trayAvailable(); }));
    const fs::path file = test::freshFolder("files") / "raport.txt";
    test::writeAll(file, "z innego programu");
    DragSource source{{200, 500}, {file}};
    ASSERT_TRUE(test::waitFor([&] { return source.shownAt({200, 500}); }));

    test::tool("xdotool", {"mousemove", "260", "560", "mousedown", "1"});
    test::tool("xdotool", {"mousemove", "280", "560", "sleep", "0.1", "mousemove", "300", "540"});
    ASSERT_TRUE(test::waitFor([&] { return desk.front->bar().drawnIcon() == IconState{IconState::Look::offer}; }));
    EXPECT_FALSE(desk.front->iconFrame()) << "the tray does not tell where the icon is";

    // The field is there at once, where the menu would hang, however far the pointer is.
    auto* pocket = desk.front->drops()->pliv().pocket();
    ASSERT_TRUE(pocket && pocket->shown());
    const QRect field = *pocket->frame();
    const auto hangs = PopoverPlacement::place(desk.front->bar().item().placementFor(QSizeF(Pocket::size)));
    EXPECT_EQ(field.topLeft(), hangs.origin.toPoint());

    test::tool("xdotool", {"mousemove", point(field.center())[0], point(field.center())[1], "sleep", "0.1", "mousemove",
                           QString::number(field.center().x() + 4), point(field.center())[1]});
    ASSERT_TRUE(test::waitFor([&] { return pocket->lit(); }));
    test::tool("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitFor([&] { return desk.onSendScreen(); }));
    ASSERT_EQ(desk.outbox.draft().size(), 1u);
    EXPECT_EQ(desk.outbox.draft()[0].url, file);
    EXPECT_TRUE(test::waitFor([&] { return !pocket->shown(); }));
}

TEST(SendOnScreen, APasteInTheMenuAndADropOnItReachTheSendScreen)
{
    Desktop desk; // no tray here: the icon has no place, and the open menu still takes things
    desk.front->openPopover();
    auto& window = desk.front->popover().window();
    ASSERT_TRUE(test::waitFor([&] { return window.isActive(); })) << "the menu takes the keyboard when it opens";

    // Another program copies a text; Ctrl+V in the menu sends it.
    test::tool("sh", {"-c", "printf 'wklejony tekst' | xclip -selection clipboard -i"});
    test::tool("xdotool", {"key", "ctrl+v"});
    ASSERT_TRUE(test::waitFor([&] { return desk.onSendScreen() && desk.outbox.draft().size() == 1; }));
    EXPECT_EQ(desk.outbox.draft()[0].text, "wklejony tekst");
    desk.front->popover().model().goBack();
    EXPECT_TRUE(desk.outbox.draft().empty()) << "going back lets the draft go";

    // A file dragged over the open menu frames it, and let go there it becomes the draft.
    const fs::path file = test::freshFolder("files") / "notatki z zebrania.pdf";
    test::writeAll(file, "%PDF-1.4 nie całkiem");
    DragSource source{{100, 500}, {file}};
    QQuickItem* area = nullptr;
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        if (qstrcmp(item->metaObject()->className(), "plivok::PlivArea") == 0)
            area = item;
        for (auto* child : item->childItems())
            visit(child);
    };
    visit(desk.front->popover().content());
    ASSERT_NE(area, nullptr);
    const QPoint middle = window.geometry().center();
    test::tool("xdotool", {"mousemove", "160", "560", "mousedown", "1", "mousemove", "180", "560", "sleep", "0.1"});
    test::tool("xdotool", {"mousemove", QString::number(middle.x()), QString::number(middle.y()), "sleep", "0.1",
                           "mousemove", QString::number(middle.x() + 4), QString::number(middle.y())});
    ASSERT_TRUE(test::waitFor([&] { return area->property("targeted").toBool(); }));
    test::tool("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitFor([&] { return desk.onSendScreen() && desk.outbox.draft().size() == 1; }));
    EXPECT_EQ(desk.outbox.draft()[0].url, file);
    EXPECT_FALSE(area->property("targeted").toBool());
}

TEST(SendOnScreen, AFileItsSourceSavesItselfIsWrittenInsideTheStagingFolder)
{
    Desktop desk;
    desk.front->openPopover();
    auto& window = desk.front->popover().window();
    ASSERT_TRUE(test::waitFor([&] { return window.isActive(); }));
    // The name the source proposes tries to leave the folder it is given.
    DragSource source{{100, 500}, {}, {"--save", "../../poza.txt", "zapisane przez źródło"}};
    const QPoint middle = window.geometry().center();
    test::tool("xdotool", {"mousemove", "160", "560", "mousedown", "1", "mousemove", "180", "560", "sleep", "0.1"});
    test::tool("xdotool",
               {"mousemove", QString::number(middle.x()), QString::number(middle.y()), "sleep", "0.1", "mousemove",
                QString::number(middle.x() + 4), QString::number(middle.y()), "sleep", "0.1", "mouseup", "1"});
    ASSERT_TRUE(test::waitFor([&] { return desk.onSendScreen() && desk.outbox.draft().size() == 1; }));
    const fs::path saved = desk.outbox.draft()[0].url;
    EXPECT_EQ(saved.filename(), "poza.txt");
    EXPECT_EQ(test::readAll(saved), "zapisane przez źródło");
    const auto staging = fs::weakly_canonical(desk.outbox.staging().root());
    EXPECT_EQ(fs::weakly_canonical(saved).string().rfind(staging.string(), 0), 0u) << saved;
}

TEST(SendOnScreen, TheMenuKeepsServingWhileAFolderIsPackedAndSent)
{
    Desktop desk;
    const fs::path folder = test::freshFolder("big") / "Zdjęcia z wakacji";
    fs::create_directories(folder);
    // Bytes that do not compress, so that packing takes its time.
    QByteArray chunk(8 << 20, '\0');
    for (int i = 0; i < 6; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        test::writeAll(folder / ("część " + std::to_string(i) + ".bin"), chunk);
    }
    desk.front->openPopover();

    // The loop counts its own turns; each report of progress notes the turn it came in. Work that held
    // the loop would report everything within one turn.
    auto turns = std::make_shared<int>(0);
    std::function<void()> turn = [weak = std::weak_ptr(turns), &turn] {
        if (const auto alive = weak.lock()) {
            ++*alive;
            QTimer::singleShot(0, turn);
        }
    };
    QTimer::singleShot(0, turn);
    std::set<int> packTurns;
    QObject::connect(&desk.outbox, &Outbox::packProgressChanged, [&] { packTurns.insert(*turns); });
    ASSERT_TRUE(desk.front->sendPanel()->takeFiles({folder}));
    EXPECT_TRUE(desk.onSendScreen());
    EXPECT_EQ(desk.front->sendPanel()->draft()[QStringLiteral("detail")].toString(), "Pakuję w ZIP");
    ASSERT_TRUE(test::waitFor([&] { return !desk.outbox.preparing(); }, 120s));
    EXPECT_GE(packTurns.size(), 3u) << "packing reports its progress while the loop goes on";
    ASSERT_EQ(desk.outbox.draft().size(), 1u);
    EXPECT_EQ(desk.outbox.draft()[0].url.filename(), "Zdjęcia z wakacji.zip");

    // Sending it: the upload's progress reaches the row, turn after turn.
    std::set<int> sendTurns;
    QStringList statuses;
    QObject::connect(&desk.outbox, &Outbox::shipmentsChanged, [&] {
        if (desk.outbox.shipments().empty())
            return;
        const QString status = desk.outbox.phaseText(desk.outbox.shipments().front());
        if (status.startsWith(QStringLiteral("Wysyłam")) && !statuses.contains(status))
            sendTurns.insert(*turns);
        statuses << status;
    });
    desk.front->sendPanel()->send(desk.phoneCard.id);
    ASSERT_TRUE(test::waitFor(
        [&] {
            if (desk.outbox.shipments().empty())
                return false;
            const auto phase = desk.outbox.shipments().front().phase.which;
            return phase == Shipment::Phase::Case::onTheWay || phase == Shipment::Phase::Case::failed;
        },
        120s));
    EXPECT_EQ(desk.outbox.shipments().front().phase.which, Shipment::Phase::Case::onTheWay)
        << statuses.join(", ").toStdString();
    EXPECT_GE(sendTurns.size(), 2u) << statuses.join(", ").toStdString();
    turns.reset();
}

} // namespace
} // namespace plivok
