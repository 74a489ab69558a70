#include "tests/e2e/screen/Program.h"

using namespace plivok::e2e;
namespace test = plivok::test;

TEST(Program, NothingListensForANewOwnerAndASecondStartPassesItsLinkOn)
{
    Tray tray;
    Owner owner;
    auto first = owner.start({"--powitanie"});
    ASSERT_TRUE(test::waitFor([] { return Tray::icons() == 1; }, 30s));
    EXPECT_EQ(listening(), 0); // a new owner has not allowed it yet

    auto second = owner.start({"vesmarick://card?d=x"});
    ASSERT_TRUE(second->waitForFinished(15'000));
    EXPECT_EQ(second->exitCode(), 0);
    // The first copy got the link, and its card exchange found no card in it.
    EXPECT_TRUE(test::waitFor([&] {
        first->waitForReadyRead(50);
        return first->readAllStandardError().contains("link wizytówki");
    }));
    EXPECT_EQ(owner.copies(), 1);
    EXPECT_EQ(Tray::icons(), 1);
    stop(*first);
}

namespace {

/// The port the program listens on in this network namespace, from the kernel's table.
std::optional<std::uint16_t> listeningPort()
{
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (state == "0A")
                return std::uint16_t(std::stoul(local.substr(local.rfind(':') + 1), nullptr, 16));
        }
    }
    return std::nullopt;
}

/// The pairing link of the program's own first phone, read from the key file it keeps.
std::optional<QByteArray> legacyLink(const fs::path& secrets)
{
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(secrets, error)) {
        if (entry.path().filename() != "station")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string key{std::istreambuf_iterator<char>(in), {}};
        return "vesmarick://pair?k="
               + QByteArray::fromStdString(key).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
               + "&n=Mac";
    }
    return std::nullopt;
}

struct PhoneRun {
    int code = -1;
    QByteArray out, err;
};

PhoneRun capsule(const QByteArray& link, std::uint16_t port, QStringList arguments)
{
    arguments.prepend("capsule");
    arguments << "--address" << QStringLiteral("127.0.0.1:%1").arg(port);
    QProcess phone;
    phone.start(QString::fromStdString((bin() / "plivok-phone").string()), arguments);
    EXPECT_TRUE(phone.waitForStarted());
    phone.write(link + "\n");
    phone.closeWriteChannel();
    EXPECT_TRUE(phone.waitForFinished(60'000));
    return {phone.exitCode(), phone.readAllStandardOutput(), phone.readAllStandardError()};
}

// Every connection the process holds on the bus has handled what came before this returns.
void roundTrip(QDBusConnection& bus, qint64 pid)
{
    const auto ask = [&bus](const QString& method, const QVariantList& arguments) {
        auto call = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", method);
        call.setArguments(arguments);
        return bus.call(call).arguments().value(0);
    };
    for (const auto& name : ask("ListNames", {}).toStringList()) {
        if (!name.startsWith(u':') || ask("GetConnectionUnixProcessID", {name}).toLongLong() != pid)
            continue;
        bus.call(QDBusMessage::createMethodCall(name, "/", "org.freedesktop.DBus.Peer", "Ping"));
    }
}

} // namespace

TEST(Program, AThrownCapsuleWaitsForTheScreenToUnlockAndIsListedReleasedAndCancelled)
{
    Owner owner;
    const auto config = owner.home / ".config" / "Plivok";
    fs::create_directories(config);
    std::ofstream(config / "settings.json") << R"({"secretStore":"file","powitanieGotowe":true})";
    auto desk = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "desk");
    ASSERT_TRUE(desk.registerService("org.freedesktop.ScreenSaver"));
    const auto saver = [&desk](bool active) {
        auto signal =
            QDBusMessage::createSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged");
        signal << active;
        desk.send(signal);
    };

    // The bus stands in for the system bus too, where nobody plays logind.
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS").constData(), 1);
    auto program = owner.start({});
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    std::optional<std::uint16_t> port;
    ASSERT_TRUE(test::waitFor([&] { return (port = listeningPort()).has_value(); }, 30s))
        << program->readAllStandardError().constData();
    const auto link = legacyLink(owner.home / ".local/share/Plivok/secrets");
    ASSERT_TRUE(link);

    // A capsule whose time has come waits while the screen is locked, and lands once it unlocks.
    saver(true);
    roundTrip(desk, program->processId());
    const auto file = owner.home / "list.txt";
    std::ofstream(file) << "Drogi Janku";
    const auto left =
        capsule(*link, *port, {"leave", "--id", "list", "--at", "1", QString::fromStdString(file.string())});
    ASSERT_EQ(left.code, 0) << left.err.constData();
    EXPECT_EQ(capsule(*link, *port, {"list"}).out, "list 1 at 1\n");
    EXPECT_FALSE(fs::exists(owner.home / "Downloads" / "list.txt"));
    saver(false);
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(owner.home / "Downloads" / "list.txt"); }, 20s));
    EXPECT_EQ(capsule(*link, *port, {"list"}).out, "");

    // One that waits for the owner to sit down is released by the phone; another is cancelled.
    for (const char* id : {"pierwsza", "druga"})
        ASSERT_EQ(capsule(*link, *port, {"leave", "--id", id, "--sit", QString::fromStdString(file.string())}).code, 0);
    EXPECT_EQ(capsule(*link, *port, {"list"}).out, "pierwsza 1 sit\ndruga 1 sit\n");
    EXPECT_EQ(capsule(*link, *port, {"release", "pierwsza"}).out, "released pierwsza\ndruga 1 sit\n");
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(owner.home / "Downloads" / "list 2.txt"); }, 20s));
    EXPECT_EQ(capsule(*link, *port, {"cancel", "druga"}).out, "cancelled druga\n");
    EXPECT_FALSE(fs::exists(owner.home / "Downloads" / "list 3.txt"));
    QDBusConnection::disconnectFromBus("desk");
}
