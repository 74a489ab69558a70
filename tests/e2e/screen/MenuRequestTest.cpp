// A request to the phone on the shipped program: the owner picks a photo from the phone in the tray's
// menu, the stand-in phone gets the request through the stand-in relay and sends a photo, which lands,
// then refuses the next request, which the hanging tag says.
#include "tests/e2e/screen/Program.h"
#include "tests/e2e/screen/ScreenReader.h"

#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>

using namespace plivok::e2e;
namespace test = plivok::test;

namespace {

/// The stand-in relay as its own process, with a throw-away authority and one account for the phone.
struct Relay {
    fs::path folder = test::freshFolder("relay");
    QProcess process;
    QString url;
    QString authority;
    std::uint16_t port = 0;

    Relay()
    {
        process.start(QString::fromStdString((bin() / "plivok-relay").string()),
                      {"--data", QString::fromStdString((folder / "data").string()), "--make-ca",
                       QString::fromStdString((folder / "ca").string()), "--token-file", token()});
        QByteArray said;
        EXPECT_TRUE(test::waitFor([&] {
            process.waitForReadyRead(50);
            said += process.readAllStandardOutput();
            return said.contains("token-file ");
        }));
        for (const auto& line : said.split('\n')) {
            if (line.startsWith("url "))
                url = QString::fromUtf8(line.mid(4));
            else if (line.startsWith("ca "))
                authority = QString::fromUtf8(line.mid(3));
        }
        port = std::uint16_t(QStringView(url).sliced(url.lastIndexOf(u':') + 1).toUInt());
    }
    ~Relay() { stop(process); }

    [[nodiscard]] QString token() const { return QString::fromStdString((folder / "token").string()); }
};

struct PhoneRun {
    int code = -1;
    QByteArray out, err;
};

class RequestFromTheMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(owner.config / "Plivok");
        std::ofstream(owner.config / "Plivok" / "settings.json") << R"({"secretStore":"file","powitanieGotowe":true})";
        owner.more.insert("SSL_CERT_FILE", relay.authority);
        reader.tell(owner);
        program = owner.start({});
        std::optional<std::uint16_t> port;
        ASSERT_TRUE(test::waitFor([&] { return (port = listeningPort(relay.port)).has_value(); }, 30s));
        address = QStringLiteral("127.0.0.1:%1").arg(*port);
        ASSERT_TRUE(test::waitFor([&] { return (link = legacyLink(owner.data / "Plivok" / "secrets")).has_value(); }));
    }

    [[nodiscard]] QProcessEnvironment phoneEnvironment() const
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SSL_CERT_FILE", relay.authority);
        return environment;
    }

    PhoneRun sync(const QStringList& more)
    {
        QProcess phone;
        phone.setProcessEnvironment(phoneEnvironment());
        phone.start(QString::fromStdString((bin() / "plivok-phone").string()),
                    QStringList{"sync", "--state", state(), "--address", address, "--device-name", "Telefon Ani"}
                        + more);
        EXPECT_TRUE(phone.waitForStarted());
        phone.write(*link + "\n");
        phone.closeWriteChannel();
        EXPECT_TRUE(phone.waitForFinished(60'000));
        return {phone.exitCode(), phone.readAllStandardOutput(), phone.readAllStandardError()};
    }

    /// The phone waits for one request, to answer it as `reply` says, once its mailbox is open.
    void listen(const QStringList& reply)
    {
        if (asker.state() != QProcess::NotRunning)
            stop(asker);
        asker.setProcessEnvironment(phoneEnvironment());
        asker.start(QString::fromStdString((bin() / "plivok-phone").string()),
                    QStringList{"ask", "--state", state()} + reply);
        ASSERT_TRUE(asker.waitForStarted());
        ASSERT_TRUE(test::waitFor([&] { return phoneSaid("\n"); }, 30s)) << asker.readAllStandardError().constData();
    }

    bool phoneSaid(const QByteArray& words)
    {
        heard += asker.readAllStandardOutput();
        return heard.contains(words);
    }

    /// Opens the menu from the icon unless it is open, then picks the first thing the phone is asked for.
    void askForAPhoto()
    {
        const auto more = [&] { return reader.where(program->processId(), "Więcej", "push button"); };
        if (!more()) {
            const auto items =
                QDBusConnection::sessionBus()
                    .call(QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                                         "org.freedesktop.DBus.Properties", "Get")
                          << QStringLiteral("org.kde.StatusNotifierWatcher")
                          << QStringLiteral("RegisteredStatusNotifierItems"))
                    .arguments()
                    .value(0)
                    .value<QDBusVariant>()
                    .variant()
                    .toStringList();
            ASSERT_EQ(items.size(), 1);
            auto click = QDBusMessage::createMethodCall(items.front().section('/', 0, 0), "/StatusNotifierItem",
                                                        "org.kde.StatusNotifierItem", "Activate");
            click << 1200 << 10;
            QDBusConnection::sessionBus().call(click);
        }
        std::optional<QRect> button;
        ASSERT_TRUE(test::waitFor([&] { return (button = more()).has_value(); }, 30s))
            << shown().join(" | ").toStdString();
        ASSERT_TRUE(test::waitFor([&] { return focusedProcess() == program->processId(); }, 15s));
        // On a loaded machine the pad may still be settling where the first click lands: click again,
        // at the button's place as it is then, until the submenu shows.
        bool opened = false;
        for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
            if (attempt > 0)
                ASSERT_TRUE(test::waitFor([&] { return (button = more()).has_value(); }, 30s));
            const auto centre = button->center();
            tool("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
            opened = test::waitQuietly([&] { return shown().contains("Z telefonu"); }, 8s);
        }
        ASSERT_TRUE(opened) << shown().join(" | ").toStdString();
        for (const char* key : {"Down", "Right", "Down", "Return"})
            press(key);
    }

    [[nodiscard]] QStringList shown() const { return reader.names(program->processId()); }

    [[nodiscard]] QString state() const { return QString::fromStdString((phoneFolder / "state").string()); }

    Tray tray;
    ScreenReader reader;
    Owner owner;
    Relay relay;
    Owner::Running program;
    fs::path phoneFolder = test::freshFolder("phone");
    QString address;
    std::optional<QByteArray> link;
    QProcess asker;
    QByteArray heard;

    void TearDown() override
    {
        if (asker.state() != QProcess::NotRunning)
            stop(asker);
    }
};

} // namespace

TEST_F(RequestFromTheMenu, APhotoComesBackAndARefusalShowsOnTheTag)
{
    // The phone hands the program an account, and a later sync brings back the program's card with its
    // mailbox there: both can now be reached through the relay.
    const auto first = sync({"--relay", relay.url, "--token-file", relay.token()});
    ASSERT_EQ(first.code, 0) << first.err.constData();
    EXPECT_TRUE(first.out.contains("handed the Mac an account")) << first.out.constData();
    ASSERT_TRUE(test::waitFor(
        [&] {
            if (sync({}).code != 0)
                return false;
            std::ifstream in(phoneFolder / "state" / "mac.json");
            const std::string card{std::istreambuf_iterator<char>(in), {}};
            return QJsonDocument::fromJson(QByteArray::fromStdString(card)).object().contains("box");
        },
        60s));

    const auto photo = phoneFolder / "zdjecie.jpg";
    std::ofstream(photo) << "jpeg z telefonu";
    listen({"--answer", QString::fromStdString(photo.string())});
    askForAPhoto();
    // The tag reads as what was asked for and of which phone, and can be cancelled while it waits.
    EXPECT_TRUE(test::waitFor([&] { return shown().contains("Zdjęcie na komputer, Telefon Ani"); }))
        << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown().contains("Przestań czekać"));
    ASSERT_TRUE(test::waitFor([&] { return phoneSaid("asked: Zdjęcie na komputer (photo)\n"); }, 30s)) << heard.data();
    // The photo lands, and the answered tag leaves.
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(owner.home / "Downloads" / "zdjecie.jpg"); }, 30s));
    std::ifstream landed(owner.home / "Downloads" / "zdjecie.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(landed), {}), "jpeg z telefonu");
    EXPECT_TRUE(test::waitFor([&] { return !shown().contains("Zdjęcie na komputer, Telefon Ani"); }));

    // Refused: the tag says so instead of what was asked for, then falls away; nothing lands.
    heard.clear();
    listen({"--decline"});
    askForAPhoto();
    ASSERT_TRUE(test::waitFor([&] { return phoneSaid("declined\n"); }, 30s)) << heard.data();
    ASSERT_TRUE(test::waitFor([&] { return shown().contains("Nie teraz, Telefon Ani"); }, 30s))
        << shown().join(" | ").toStdString();
    EXPECT_FALSE(shown().contains("Przestań czekać"));
    EXPECT_TRUE(test::waitFor([&] { return !shown().contains("Nie teraz, Telefon Ani"); }));
    EXPECT_EQ(std::distance(fs::directory_iterator(owner.home / "Downloads"), fs::directory_iterator()), 1);
    stop(*program);
}
