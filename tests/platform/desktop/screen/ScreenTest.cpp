/*
 * Tests the clipboard and the floating panels against a real X display, asking through other
 * programs rather than through Qt alone. Clipboard content is written here and read back with
 * xclip, which this process must answer from its own event loop while the tool runs. Focus is read
 * with xdotool, so it is the server's view that counts. Window changes arrive some time after the
 * call that causes them, so the tests wait for a state before they check what follows from it.
 */
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/FloatingPanel.h"
#include "platform/desktop/StatusItem.h"

#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <gtest/gtest.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

// The target is the format asked for; "TARGETS" itself lists the formats on offer, one to a line.
QByteArray fromClipboard(const char* target)
{
    return test::tool("xclip", {"-selection", "clipboard", "-o", "-t", target});
}

// Counts clicks, so that a test can tell that one really reached the window.
class CountingWindow : public QWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Output that is not a number becomes 0, which matches neither of the windows compared here.
WId focusedWindow()
{
    return test::tool("xdotool", {"getwindowfocus"}).trimmed().toULongLong();
}

} // namespace

TEST(Screen, WithoutAnyTrayThereIsNoIconToShow)
{
    EXPECT_FALSE(StatusItem::trayAvailable());
}

TEST(Screen, OtherProgramsPasteTheBatchAsOneItem)
{
    const auto folder = test::freshFolder("clip");
    ClipboardContent content;
    content.files = {folder / "a b.jpg", folder / "c.pdf"};
    content.texts = {"pierwszy", "drugi"};
    DesktopClipboard clipboard;
    clipboard.write(content);

    const auto targets = QString::fromUtf8(fromClipboard("TARGETS")).split('\n');
    EXPECT_TRUE(targets.contains("text/uri-list")) << targets.join(' ').toStdString();
    EXPECT_TRUE(targets.contains("x-special/gnome-copied-files"));
    EXPECT_FALSE(targets.contains("x-kde-passwordManagerHint"));
    // The folder goes through the same URL encoding as the files, so only the names are spelled
    // out below: "a b.jpg" becomes "a%20b.jpg". Each address ends in CRLF, the last one too,
    // whereas the texts are joined by a single newline with none at the end.
    const auto url = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toEncoded();
    EXPECT_EQ(fromClipboard("text/uri-list"), url + "/a%20b.jpg\r\n" + url + "/c.pdf\r\n");
    EXPECT_EQ(fromClipboard("UTF8_STRING"), "pierwszy\ndrugi");

    ClipboardContent secret;
    secret.texts = {"vesmarick://para/tajne"};
    secret.concealed = true;
    // The second write replaces the first. Concealing adds the hint for clipboard managers but
    // leaves the text itself readable to a paste.
    clipboard.write(secret);
    EXPECT_TRUE(QString::fromUtf8(fromClipboard("TARGETS")).split('\n').contains("x-kde-passwordManagerHint"));
    EXPECT_EQ(fromClipboard("UTF8_STRING"), "vesmarick://para/tajne");
}

TEST(Screen, APhotoIsPastedOnceItsPictureIsMadeWhileTheLoopGoesOn)
{
    // The maker stands in for the helper program: its picture is ready only after a while.
    SystemClock clock;
    // Records each call to the maker, which shows both when a picture was asked for and how often.
    std::vector<fs::path> asked;
    QImage tall(20, 40, QImage::Format_RGB32);
    tall.fill(Qt::red);
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(tall.save(&buffer, "PNG"));
    // The coroutine uses the clock, the list and the picture by reference. They are declared
    // before the clipboard and so outlive it.
    const PictureMaker slow = [&](fs::path photo) -> Task<std::optional<QByteArray>> {
        asked.push_back(photo);
        co_await clock.sleep(std::chrono::milliseconds{1500});
        co_return picture;
    };
    const auto photo = test::freshFolder("clip") / "photo.jpg";
    ClipboardContent content;
    content.files = {photo};
    content.image = photo;
    DesktopClipboard clipboard{slow};
    clipboard.write(content);
    EXPECT_TRUE(asked.empty()) << "nothing is made before a program asks";

    // This paste is started by hand because fromClipboard would return only after the picture had
    // come, leaving no moment to look in between.
    ProcessRunner runner{clock};
    ProcessRun paste;
    paste.program = "xclip";
    paste.arguments = {"-selection", "clipboard", "-o", "-t", "image/png"};
    paste.searchPath = {"/usr/bin", "/bin"};
    paste.environment = ProcessRunner::currentEnvironment();
    paste.timeLimit = std::chrono::seconds{10};
    std::optional<ProcessResult> pasted;
    Scope scope;
    // The lambda captures nothing and takes all it needs as parameters, which live in the
    // coroutine's frame. Captures would belong to the temporary closure, gone at the end of this
    // statement while the task still runs.
    scope.spawn([](ProcessRunner& runner, ProcessRun run, std::optional<ProcessResult>& out) -> Task<void> {
        out = co_await runner.run(std::move(run));
    }(runner, paste, pasted));

    // While the picture is made, the clipboard answers other questions at once.
    ASSERT_TRUE(test::waitFor([&] { return !asked.empty(); }));
    const auto began = std::chrono::steady_clock::now();
    const auto targets = QString::fromUtf8(fromClipboard("TARGETS")).split('\n');
    // The maker has only just begun its 1500 ms, so an answer held back until the picture was
    // ready would overrun this limit of 1000 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds{1000});
    EXPECT_TRUE(targets.contains("image/png")) << targets.join(' ').toStdString();
    // Still empty, so the list of targets was answered while the picture was being made.
    EXPECT_FALSE(pasted);

    ASSERT_TRUE(test::waitFor([&] { return pasted.has_value(); }));
    EXPECT_EQ(pasted->output, picture);
    EXPECT_EQ(asked, std::vector{photo});
    EXPECT_EQ(fromClipboard("image/png"), picture) << "made once, then kept";
    EXPECT_EQ(asked.size(), 1u);
}

TEST(Screen, APhotoThatGivesNoPictureIsRefusedAndNoLongerOffered)
{
    const PictureMaker none = [](fs::path) -> Task<std::optional<QByteArray>> { co_return std::nullopt; };
    const auto photo = test::freshFolder("clip") / "broken.jpg";
    ClipboardContent content;
    content.files = {photo};
    content.image = photo;
    // The clipboard object is a temporary, gone after this line; what it wrote has to stay
    // available to the pastes below.
    DesktopClipboard{none}.write(content);
    EXPECT_TRUE(fromClipboard("image/png").isEmpty());
    // Asked after the failed paste on purpose: until the maker has been tried, the picture is
    // still on offer.
    EXPECT_FALSE(QString::fromUtf8(fromClipboard("TARGETS")).split('\n').contains("image/png"));
    EXPECT_FALSE(fromClipboard("text/uri-list").isEmpty()) << "the file is still there to paste";
}

TEST(Screen, APanelNeverTakesTheFocus)
{
    QWindow work;
    work.setGeometry(100, 400, 300, 200);
    work.show();
    work.requestActivate();
    ASSERT_TRUE(test::waitFor([&] { return QGuiApplication::focusWindow() == &work; }));
    // Qt and the server learn of the focus separately. Both must have settled on this window, as
    // later checks compare against each.
    ASSERT_TRUE(test::waitFor([&] { return focusedWindow() == work.winId(); }));

    CountingWindow window;
    window.resize(200, 100);
    FloatingPanel panel{window, FloatingPanel::Keys::never};
    EXPECT_FALSE(panel.translucent()); // no compositor runs here, so its corners are painted
    panel.showAt({600, 40});
    ASSERT_TRUE(test::waitFor([&] { return window.isExposed() && window.position() == QPoint(600, 40); }))
        << window.position().x() << "," << window.position().y();
    EXPECT_EQ(focusedWindow(), work.winId());

    // Not even a click moves the focus to it.
    test::tool("xdotool", {"mousemove", "650", "80", "click", "1"});
    // The click at 650,80 lands inside the panel, which spans x 600 to 799 and y 40 to 139.
    // Without waiting for the press, an unchanged focus could just mean that the click had not
    // arrived.
    ASSERT_TRUE(test::waitFor([&] { return window.presses == 1; }));
    EXPECT_EQ(focusedWindow(), work.winId());
    EXPECT_EQ(QGuiApplication::focusWindow(), &work);

    // One that takes keys does so only when asked.
    QWindow keyed;
    keyed.resize(200, 100);
    FloatingPanel welcome{keyed, FloatingPanel::Keys::whenAsked};
    welcome.showAt({600, 200});
    ASSERT_TRUE(test::waitFor([&] { return keyed.isExposed(); }));
    // Being shown is not enough to take the focus, even for a panel that may have keys; only the
    // call below moves it, and the server reports that after a delay.
    EXPECT_EQ(focusedWindow(), work.winId());
    welcome.takeKeys();
    EXPECT_TRUE(test::waitFor([&] { return focusedWindow() == keyed.winId(); }));
}
