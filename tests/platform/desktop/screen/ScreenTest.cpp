#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/FloatingPanel.h"
#include "platform/desktop/StatusItem.h"

#include "tests/platform/desktop/screen/ScreenSupport.h"
#include "tests/support/TempHome.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <gtest/gtest.h>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

QByteArray fromClipboard(const char* target)
{
    return test::tool("xclip", {"-selection", "clipboard", "-o", "-t", target});
}

class CountingWindow : public QWindow {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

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
    const auto url = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toEncoded();
    EXPECT_EQ(fromClipboard("text/uri-list"), url + "/a%20b.jpg\r\n" + url + "/c.pdf\r\n");
    EXPECT_EQ(fromClipboard("UTF8_STRING"), "pierwszy\ndrugi");

    ClipboardContent secret;
    secret.texts = {"vesmarick://para/tajne"};
    secret.concealed = true;
    clipboard.write(secret);
    EXPECT_TRUE(QString::fromUtf8(fromClipboard("TARGETS")).split('\n').contains("x-kde-passwordManagerHint"));
    EXPECT_EQ(fromClipboard("UTF8_STRING"), "vesmarick://para/tajne");
}

TEST(Screen, APhotoPastesUprightAtFullSize)
{
    const auto photo = test::freshFolder("clip") / "photo.jpg";
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(QString::fromStdString(photo.string()), "JPEG"));
    // Turned a quarter by its orientation tag, as a phone's camera writes it.
    test::tool("exiftool",
               {"-q", "-overwrite_original", "-n", "-Orientation=6", QString::fromStdString(photo.string())});

    ClipboardContent content;
    content.files = {photo};
    content.image = photo;
    DesktopClipboard{}.write(content);
    const auto png = fromClipboard("image/png");
    ASSERT_GE(png.size(), 24) << png.size();
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    const auto word = [&](int at) {
        return (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16)
               | (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
    };
    EXPECT_EQ(word(16), 20u); // width in the header chunk
    EXPECT_EQ(word(20), 40u); // height

    // Once the file is gone a fresh write still offers the file, but no picture.
    fs::remove(photo);
    DesktopClipboard{}.write(content);
    EXPECT_TRUE(fromClipboard("image/png").isEmpty());
    EXPECT_FALSE(fromClipboard("text/uri-list").isEmpty());
}

TEST(Screen, APanelNeverTakesTheFocus)
{
    QWindow work;
    work.setGeometry(100, 400, 300, 200);
    work.show();
    work.requestActivate();
    ASSERT_TRUE(test::waitFor([&] { return QGuiApplication::focusWindow() == &work; }));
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
    ASSERT_TRUE(test::waitFor([&] { return window.presses == 1; }));
    EXPECT_EQ(focusedWindow(), work.winId());
    EXPECT_EQ(QGuiApplication::focusWindow(), &work);

    // One that takes keys does so only when asked.
    QWindow keyed;
    keyed.resize(200, 100);
    FloatingPanel welcome{keyed, FloatingPanel::Keys::whenAsked};
    welcome.showAt({600, 200});
    ASSERT_TRUE(test::waitFor([&] { return keyed.isExposed(); }));
    EXPECT_EQ(focusedWindow(), work.winId());
    welcome.takeKeys();
    EXPECT_TRUE(test::waitFor([&] { return focusedWindow() == keyed.winId(); }));
}
