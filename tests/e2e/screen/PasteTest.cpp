// A photo from the phone pasted into another program as a picture, on the shipped program: the picture is
// made by the helper while the tray keeps answering the desktop at once, and a photo that cannot be drawn
// gives no picture and leaves the tray running.
#include "tests/e2e/screen/Program.h"

#include <QImage>

#include <xcb/xcb.h>

#include <poll.h>

using namespace plivok::e2e;
namespace test = plivok::test;

namespace {

/// Making the picture on the tray's own loop held it for seconds; a loaded test machine can hold an answer
/// back for a tenth of a second or two without the tray doing anything wrong.
constexpr std::chrono::milliseconds longestFairWait{1000};

/// A program on the display that asks the clipboard's owner what it offers, as a paste menu does, and
/// times the answer: the owner's main loop answers it, so the time is how long that loop made it wait.
class ClipboardProbe {
public:
    ClipboardProbe() : connection_(xcb_connect(nullptr, nullptr))
    {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        property_ = atom("PLIVOK_PROBE");
    }
    ~ClipboardProbe() { xcb_disconnect(connection_); }
    ClipboardProbe(const ClipboardProbe&) = delete;
    ClipboardProbe& operator=(const ClipboardProbe&) = delete;

    /// How long the owner took to answer; none when it did not within five seconds.
    std::optional<std::chrono::milliseconds> ask()
    {
        const auto began = std::chrono::steady_clock::now();
        xcb_convert_selection(connection_, window_, clipboard_, targets_, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        while (std::chrono::steady_clock::now() - began < 5s) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool answer = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
                std::free(event);
                if (answer)
                    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                 - began);
            }
            pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&wait, 1, 50);
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        const auto cookie = xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, property_ = XCB_NONE;
};

class PasteAPhoto : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(owner.config / "Plivok");
        std::ofstream(owner.config / "Plivok" / "settings.json") << R"({"secretStore":"file","powitanieGotowe":true})";
        program = owner.start({});
        ASSERT_TRUE(test::waitFor([&] { return (port = listeningPort()).has_value(); }, 30s));
        ASSERT_TRUE(test::waitFor([&] { return (link = legacyLink(owner.data / "Plivok" / "secrets")).has_value(); }));
    }

    /// The phone throws `file` as a photo from its camera roll; it lands and goes on the clipboard.
    void throwPhoto(const fs::path& file)
    {
        QProcess phone;
        phone.start(
            QString::fromStdString((bin() / "plivok-phone").string()),
            {"--address", QStringLiteral("127.0.0.1:%1").arg(*port), "--photo", QString::fromStdString(file.string())});
        ASSERT_TRUE(phone.waitForStarted());
        phone.write(*link + "\n");
        phone.closeWriteChannel();
        ASSERT_TRUE(phone.waitForFinished(120'000));
        ASSERT_EQ(phone.exitCode(), 0) << phone.readAllStandardError().constData();
        ASSERT_TRUE(test::waitFor([&] { return fs::exists(owner.home / "Downloads" / file.filename()); }, 30s));
        // Once it offers the arrival's file, the clipboard is the arrival's.
        ASSERT_TRUE(test::waitFor(
            [] { return tool("xclip", {"-selection", "clipboard", "-o", "-t", "TARGETS"}).contains("image/png"); },
            30s));
    }

    /// Pastes the picture as an image editor asks for it, while the probe keeps asking what the clipboard
    /// offers; gives the picture and the longest wait of the tray's main loop meanwhile.
    std::pair<QByteArray, std::chrono::milliseconds> paste()
    {
        QProcess editor;
        editor.start("xclip", {"-selection", "clipboard", "-o", "-t", "image/png"});
        EXPECT_TRUE(editor.waitForStarted());
        std::chrono::milliseconds longest{0};
        int asked = 0;
        // The probe asks at least once whatever the speed: a refusal that comes at once still has the
        // tray answer while the paste is under way, or just after it.
        do {
            const auto answered = probe.ask();
            EXPECT_TRUE(answered) << "the tray did not answer at all";
            longest = std::max(longest, answered.value_or(5s));
            ++asked;
        } while (asked <= 3000 && !editor.waitForFinished(20));
        return {editor.readAllStandardOutput(), longest};
    }

    Tray tray;
    Owner owner;
    Owner::Running program;
    std::optional<std::uint16_t> port;
    std::optional<QByteArray> link;
    ClipboardProbe probe;
};

} // namespace

TEST_F(PasteAPhoto, OfAHundredMegapixelsWhileTheTrayGoesOnAnswering)
{
    const auto photo = test::freshFolder("camera") / "wielkie.jpg";
    tool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc2=size=10000x10000", "-frames:v", "1", "-q:v", "8",
                    QString::fromStdString(photo.string())});
    ASSERT_TRUE(fs::exists(photo));
    throwPhoto(photo);

    const auto [picture, longest] = paste();
    EXPECT_LE(longest, longestFairWait) << "the tray's main loop waited " << longest.count() << " ms";
    QImage pasted;
    ASSERT_TRUE(pasted.loadFromData(picture, "PNG")) << picture.size() << " bytes";
    // Bounded to 2^24 pixels: a square of 10,000 comes out a square of 4,096.
    EXPECT_EQ(pasted.width(), 4096);
    EXPECT_EQ(pasted.height(), 4096);
}

TEST_F(PasteAPhoto, ThatIsDamagedGivesNoPictureAndTheTrayRuns)
{
    const auto photo = test::freshFolder("camera") / "zepsute.jpg";
    std::ofstream(photo, std::ios::binary)
        << std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\0", 11) << std::string(4000, '\x5A');
    throwPhoto(photo);

    const auto [picture, longest] = paste();
    EXPECT_TRUE(picture.isEmpty());
    EXPECT_LE(longest, longestFairWait) << longest.count() << " ms";
    EXPECT_EQ(program->state(), QProcess::Running);
    EXPECT_TRUE(probe.ask()) << "the tray still answers";
    EXPECT_FALSE(tool("xclip", {"-selection", "clipboard", "-o", "-t", "text/uri-list"}).isEmpty())
        << "its file can still be pasted";
}
