/*
 * Drives the status bar on a real X display and session bus, and looks at the result from outside:
 * xdotool tells who has the focus, xclip pastes, and a watcher program receives the tray item. The
 * helper programs are found through PLIVOK_BIN, which must be set. Results from other processes
 * arrive late, so the tests wait for a condition before they rely on it.
 */
#include "kit/media/MediaHelper.h"
#include "tests/app/statusbar/Desk.h"
#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/TempHome.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <fstream>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

using Desk = test::Desk<SystemClock>;

Arrival arrival(const fs::path& file, ItemKind kind)
{
    return {QUuid::createUuid(), QString::fromStdString(file.filename().string()), kind, file, {}, {}};
}

// Asks the X server through another program instead of Qt, so the answer is what other programs
// see. Output that is not a number reads as 0.
WId focusedWindow()
{
    return test::tool("xdotool", {"getwindowfocus"}).trimmed().toULongLong();
}

// A file that does not exist yet reads as empty, so this can be polled until a program has written
// to it.
std::string text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A connection of its own, so the tests speak as a separate client of the bus. Later calls get the
// same connection back by its name.
QDBusConnection panelBus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, "panel");
}

QStringList registered()
{
    QDBusInterface watcher("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                           panelBus());
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

} // namespace

TEST(StatusBarPanel, NeverTakesTheFocusAndOtherProgramsPasteWhatWasCopied)
{
    QWindow work;
    work.setGeometry(100, 400, 300, 200);
    work.show();
    work.requestActivate();
    // The focus must be here first; otherwise the later comparisons would prove nothing.
    ASSERT_TRUE(test::waitFor([&] { return focusedWindow() == work.winId(); }));

    // Pictures are made by the helper program, as the tray has them made.
    SystemClock helperClock;
    ProcessRunner helperRunner{helperClock};
    // Declared before the desk, whose callback holds a reference to it, so that it is destroyed
    // after the desk.
    MediaHelper media{helperRunner, fs::path(::getenv("PLIVOK_BIN")) / "plivok-media", test::freshFolder("media")};
    Desk d{[&media](fs::path photo) { return media.pastePicture(std::move(photo)); }};
    // The space in the name makes the pasted url depend on correct escaping: it must read
    // "a%20b.jpg".
    const auto photo = d.root / "Downloads" / "a b.jpg";
    fs::create_directories(photo.parent_path());
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(photo.string()), "JPEG"));
    const auto first = arrival(photo, ItemKind::photo);
    d.bar.showNotice({first});
    auto* window = d.bar.arrivalPanel().window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(test::waitFor([&] { return window->isExposed(); }));
    EXPECT_EQ(focusedWindow(), work.winId());

    // The copy button: another program pastes the file and its picture.
    d.bar.arrivalPanel().stage().press(0);
    EXPECT_EQ(d.station.inClipboard(), std::vector<QUuid>{first.id});
    const auto url = QUrl::fromLocalFile(QString::fromStdString(photo.string())).toEncoded();
    EXPECT_EQ(test::tool("xclip", {"-selection", "clipboard", "-o", "-t", "text/uri-list"}), url + "\r\n");
    // The file is a JPEG, yet image/png has to deliver PNG data, so the picture was converted on
    // the way.
    EXPECT_TRUE(test::tool("xclip", {"-selection", "clipboard", "-o", "-t", "image/png"}).startsWith("\x89PNG"));
    EXPECT_EQ(focusedWindow(), work.winId());
    // And the panel goes by itself a moment later.
    EXPECT_TRUE(test::waitFor([&] { return !window->isVisible(); }, std::chrono::seconds{5}));
}

TEST(StatusBarTray, OverTheBusAClickOpensTheMenu)
{
    SystemClock clock;
    ProcessRunner runner{clock};
    const auto output = test::freshFolder("watcher") / "out";
    ProcessSpec spec;
    spec.program = fs::path(::getenv("PLIVOK_BIN")) / "desktop_sni_watcher";
    spec.environment = ProcessRunner::currentEnvironment();
    auto watcher = runner.start(spec, output, output);
    // The watcher has to be running before the desk is made, so that the tray item finds something
    // to register with.
    ASSERT_TRUE(test::waitFor([&] { return text(output).starts_with("ready"); })) << text(output);

    Desk d;
    ASSERT_TRUE(test::waitFor([] { return registered().size() == 1; }));
    // Keeps what stands before the first slash: ":1.7/StatusNotifierItem" would give ":1.7".
    const auto service = registered().first().section('/', 0, 0);
    auto call =
        QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
    call << 1200 << 10;
    // Sent without waiting: the tray answers from this same process, and a blocking call would
    // hold up the event loop that has to serve it.
    panelBus().asyncCall(call);
    EXPECT_TRUE(test::waitFor([&] { return d.menu.isOpen(); }));

    // A notice while the menu is open raises no panel.
    d.bar.showNotice({arrival(d.root / "x.pdf", ItemKind::file)});
    EXPECT_FALSE(d.bar.arrivalPanel().window());
    watcher.terminate();
}
