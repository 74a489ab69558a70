// The shipped program over a desktop keyring that takes three seconds for every answer: while the phone
// throws, the menu opens and closes, the code is renewed and the phone unpaired, the tray answers at once,
// and everything the phone was told was taken is in Downloads.

#include "tests/e2e/screen/Program.h"
#include "tests/e2e/screen/ScreenReader.h"
#include "tools/keyring/WireSecret.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

namespace plivok::e2e {
namespace {

constexpr auto keyringDelay = "3000";

// The longest the tray may stand. A call that waited for the keyring would stand three seconds; with
// sanitizers, building the menu or an arrival's panel alone takes a few hundred milliseconds, so there the
// bound only tells the keyring's waits apart, and the optimised build holds the tenth of a second.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PLIVOK_SANITIZED 1
#endif
#endif
#ifdef PLIVOK_SANITIZED
constexpr long long longestWait = 1000;
#else
constexpr long long longestWait = 100;
#endif

/// The stand-in keyring on the test's session bus, slow to answer.
struct SlowKeyring {
    QProcess process;
    SlowKeyring()
    {
        process.start(QString::fromStdString((bin() / "plivok-keyring").string()),
                      {QStringLiteral("--delay"), QString::fromLatin1(keyringDelay)});
        EXPECT_TRUE(test::waitFor([this] {
            process.waitForReadyRead(50);
            return process.readAllStandardOutput().contains("ready");
        }));
    }
    ~SlowKeyring() { stop(process); }

    /// What the keyring keeps under the pairing service for `account`, as any client of it may read it.
    static std::optional<QByteArray> pairingSecret(const QString& account)
    {
        qDBusRegisterMetaType<WireSecret>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QMap<QDBusObjectPath, WireSecret>>();
        auto bus = QDBusConnection::sessionBus();
        const auto call = [&](const char* method, const QVariantList& arguments) {
            auto message = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                          "org.freedesktop.Secret.Service", method);
            message.setArguments(arguments);
            return bus.call(message, QDBus::Block, 60'000);
        };
        const QMap<QString, QString> wanted{{"service", "pl.vesmarick.pairing"}, {"account", account}};
        const auto found = call("SearchItems", {QVariant::fromValue(wanted)});
        const auto paths = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(0));
        if (paths.isEmpty())
            return std::nullopt;
        const auto session =
            call("OpenSession", {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        const auto secrets = call("GetSecrets", {QVariant::fromValue(paths), session.arguments().value(1)});
        const auto map = qdbus_cast<QMap<QDBusObjectPath, WireSecret>>(secrets.arguments().value(0));
        if (map.isEmpty())
            return std::nullopt;
        return map.first().value;
    }
};

/// Asks the tray icon for its status over and over from a thread of its own: the program answers on its
/// main thread, so the longest answer is the longest the main loop stood.
class Watchdog {
public:
    explicit Watchdog(QString service) : service_(std::move(service)) {}
    ~Watchdog() { stop(); }

    void start()
    {
        thread_ = std::thread([this] {
            auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watchdog"));
            while (!done_) {
                auto ask = QDBusMessage::createMethodCall(service_, QStringLiteral("/StatusNotifierItem"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
                ask << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Status");
                const auto before = std::chrono::steady_clock::now();
                const auto reply = bus.call(ask, QDBus::Block, 30'000);
                const auto took =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
                if (reply.type() != QDBusMessage::ReplyMessage)
                    ++failed_;
                auto& during = longest_[std::size_t(step_.load())];
                during = std::max<long long>(during, took.count());
                ++asked_;
                std::this_thread::sleep_for(10ms);
            }
            QDBusConnection::disconnectFromBus(QStringLiteral("watchdog"));
        });
    }
    void stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    enum Step { starting, renewing, opening, throwing, closing, unpairing, steps };
    static constexpr const char* stepNames[] = {"starting", "renewing the code", "opening the menu",
                                                "throwing", "closing the menu",  "unpairing"};
    /// What the program is being made to do from now on.
    void mark(Step step) { step_ = step; }
    [[nodiscard]] long long longest() const
    {
        long long most = 0;
        for (const auto& during : longest_)
            most = std::max<long long>(most, during);
        return most;
    }
    [[nodiscard]] std::string report() const
    {
        std::string out;
        for (int step = 0; step < steps; ++step)
            out += std::string(stepNames[step]) + ": " + std::to_string(longest_[std::size_t(step)].load()) + " ms; ";
        return out;
    }
    [[nodiscard]] int asked() const { return asked_; }
    [[nodiscard]] int failed() const { return failed_; }

private:
    QString service_;
    std::thread thread_;
    std::atomic<bool> done_ = false;
    std::atomic<int> step_ = starting;
    std::array<std::atomic<long long>, steps> longest_{};
    std::atomic<int> asked_ = 0;
    std::atomic<int> failed_ = 0;
};

QStringList trayItems()
{
    const auto reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                       "org.freedesktop.DBus.Properties", "Get")
        << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("RegisteredStatusNotifierItems"));
    return reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
}

void clickIcon(const QString& service)
{
    auto click =
        QDBusMessage::createMethodCall(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
    click << 1200 << 10;
    QDBusConnection::sessionBus().call(click, QDBus::Block, 30'000);
}

/// Points at what the screen reader finds shown under `name`, once it is there, and clicks `button`.
::testing::AssertionResult clickOn(const ScreenReader& reader, qint64 pid, const QString& name,
                                   const std::optional<QString>& role = std::nullopt, int button = 1)
{
    std::optional<QRect> found;
    if (!test::waitFor([&] { return (found = reader.where(pid, name, role)).has_value(); }, 60s))
        return ::testing::AssertionFailure()
               << name.toStdString() << " is not shown; shown: " << reader.names(pid).join(" | ").toStdString();
    const auto centre = found->center();
    tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(centre.x()),
                                     QString::number(centre.y()), QStringLiteral("click"), QString::number(button)});
    return ::testing::AssertionSuccess();
}

/// Opens the menu from the icon unless it is open already, and goes back to its first page, with the
/// keyboard there: a click that came while it was still closing would close it again, so the icon is
/// clicked until the menu shows.
::testing::AssertionResult openMenu(const ScreenReader& reader, qint64 pid, const QString& icon)
{
    const auto shown = [&](const char* name) {
        return reader.where(pid, QString::fromUtf8(name), QStringLiteral("push button"));
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!shown("Więcej") && !shown("Wstecz"))
            clickIcon(icon);
        for (int look = 0; look < 100; ++look) {
            if (shown("Więcej") && focusedProcess() == pid)
                return ::testing::AssertionSuccess();
            if (const auto back = shown("Wstecz")) {
                tool(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(back->center().x()),
                      QString::number(back->center().y()), QStringLiteral("click"), QStringLiteral("1")});
                std::this_thread::sleep_for(1s); // the page slides back
            }
            std::this_thread::sleep_for(100ms);
        }
    }
    return ::testing::AssertionFailure() << "the menu did not open; shown: "
                                         << reader.names(pid).join(" | ").toStdString();
}

/// The alert that asks the owner first, answered with its confirming button.
::testing::AssertionResult confirm(const ScreenReader& reader, qint64 pid, const QString& question,
                                   const QString& button)
{
    if (!test::waitFor([&] { return reader.names(pid).contains(question); }, 60s))
        return ::testing::AssertionFailure() << "no question " << question.toStdString();
    return clickOn(reader, pid, button, QStringLiteral("push button"));
}

/// The pairing key of the first phone, once the keyring holds one other than `old`.
std::optional<QByteArray> newPairingKey(const std::optional<QByteArray>& old)
{
    std::optional<QByteArray> key;
    if (!test::waitFor(
            [&] {
                key = SlowKeyring::pairingSecret("station");
                return key && key != old;
            },
            90s))
        return std::nullopt;
    return key;
}

/// What is shown, with the role of each, for a failure's message.
std::string roles(const ScreenReader& reader, qint64 pid)
{
    std::string out;
    for (const auto& node : reader.read(pid))
        out += (node.name + " (" + node.role + ") | ").toStdString();
    return out;
}

QByteArray pairingLink(const QByteArray& key)
{
    return "vesmarick://pair?k=" + key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
           + "&n=Mac";
}

} // namespace

TEST(SlowKeyring, TheTrayNeverWaitsForTheKeyringAndEveryTakenThrowLands)
{
    Tray tray;
    ScreenReader reader;
    SlowKeyring keyring;
    Owner owner;
    reader.tell(owner);
    // A phone is paired with the standing code, but nothing has come from it yet.
    fs::create_directories(owner.config / "Plivok");
    std::ofstream(owner.config / "Plivok" / "settings.json")
        << R"({"secretStore":"keyring","powitanieGotowe":true,)"
        << R"("devices":[{"id":"legacy","name":"Telefon Ani","added":788918400,"confirmed":true}]})";
    const auto program = owner.start({});

    // Starting waits for the keyring before anything is shown; from the icon on, nothing may.
    QString icon;
    ASSERT_TRUE(test::waitFor(
        [&] {
            const auto items = trayItems();
            if (items.size() == 1)
                icon = items.front().section('/', 0, 0);
            return !icon.isEmpty();
        },
        120s));
    Watchdog watchdog{icon};
    watchdog.start();

    std::optional<std::uint16_t> port;
    ASSERT_TRUE(test::waitFor([&] { return (port = listeningPort()).has_value(); }, 120s));
    std::optional<QByteArray> key;
    ASSERT_TRUE(test::waitFor([&] { return (key = SlowKeyring::pairingSecret("station")).has_value(); }, 60s));
    const qint64 pid = program->processId();
    // After a change of keys the listener starts again, on a port of its own.
    const auto nextPort = [&port] {
        const auto old = port;
        return test::waitFor(
            [&] {
                port = listeningPort();
                return port && port != old;
            },
            60s);
    };

    // The keyring holds a new key for the phone and the listener has started again with it; the menu
    // is then closed.
    const auto changedKey = [&](const std::optional<QByteArray>& old) -> std::optional<QByteArray> {
        auto fresh = newPairingKey(old);
        if (!fresh || !nextPort())
            return std::nullopt;
        watchdog.mark(Watchdog::closing);
        press("Escape");
        return fresh;
    };

    // The phone is unpaired from the devices screen, through its row's own menu: its key is replaced.
    watchdog.mark(Watchdog::unpairing);
    ASSERT_TRUE(openMenu(reader, pid, icon));
    ASSERT_TRUE(clickOn(reader, pid, QStringLiteral("Więcej"), QStringLiteral("push button")));
    ASSERT_TRUE(clickOn(reader, pid, QStringLiteral("Urządzenia…"), QStringLiteral("menu item")));
    ASSERT_TRUE(clickOn(reader, pid, QStringLiteral("Telefon Ani"), QStringLiteral("list item"), 3))
        << roles(reader, pid);
    ASSERT_TRUE(clickOn(reader, pid, QStringLiteral("Odłącz"), QStringLiteral("menu item")));
    ASSERT_TRUE(confirm(reader, pid, QStringLiteral("Odłączyć Telefon Ani?"), QStringLiteral("Odłącz")));
    const auto unpaired = changedKey(key);
    ASSERT_TRUE(unpaired) << "the phone was not unpaired";
    press("Escape");

    // Before anything arrived the menu shows the code, which its own menu replaces.
    watchdog.mark(Watchdog::renewing);
    ASSERT_TRUE(openMenu(reader, pid, icon));
    ASSERT_TRUE(clickOn(reader, pid, QStringLiteral("Kod do sparowania"), std::nullopt, 3)) << roles(reader, pid);
    ASSERT_TRUE(clickOn(reader, pid, QStringLiteral("Nowy kod"), QStringLiteral("menu item")));
    ASSERT_TRUE(confirm(reader, pid, QStringLiteral("Utworzyć nowy kod?"), QStringLiteral("Nowy kod")));
    const auto renewed = changedKey(unpaired);
    ASSERT_TRUE(renewed) << "the code was not renewed";
    const QByteArray link = pairingLink(*renewed);

    // The phone pairs again with the new code and throws, while the menu opens and closes.
    const auto phoneFolder = test::freshFolder("phone");
    int taken = 0;
    std::vector<std::string> names;
    for (int round = 0; round < 3; ++round) {
        watchdog.mark(Watchdog::opening);
        clickIcon(icon); // the menu opens, which reads the people list again
        const auto name = "rzut-" + std::to_string(round) + ".bin";
        std::ofstream(phoneFolder / name, std::ios::binary) << std::string(200'000 + round, char('a' + round));
        watchdog.mark(Watchdog::throwing);
        QProcess phone;
        phone.start(QString::fromStdString((bin() / "plivok-phone").string()),
                    {QString::fromStdString((phoneFolder / name).string()), QStringLiteral("--text"),
                     QStringLiteral("tekst %1").arg(round), QStringLiteral("--address"),
                     QStringLiteral("127.0.0.1:%1").arg(*port)});
        ASSERT_TRUE(phone.waitForStarted());
        phone.write(link + "\n");
        phone.closeWriteChannel();
        ASSERT_TRUE(phone.waitForFinished(60'000));
        const auto said = phone.readAllStandardOutput();
        if (phone.exitCode() == 0 && said.contains("sent 2 items")) {
            ++taken;
            names.push_back(name);
        }
        watchdog.mark(Watchdog::closing);
        press("Escape"); // and closes
        clickIcon(icon);
        press("Escape");
    }
    watchdog.stop();

    EXPECT_EQ(taken, 3);
    for (const auto& name : names)
        EXPECT_TRUE(fs::exists(owner.home / "Downloads" / name)) << name;
    EXPECT_GT(watchdog.asked(), 20);
    EXPECT_EQ(watchdog.failed(), 0);
    std::printf("longest the main loop stood while %s\n", watchdog.report().c_str());
    EXPECT_LT(watchdog.longest(), longestWait) << "longest the main loop stood while " << watchdog.report();
}

} // namespace plivok::e2e
