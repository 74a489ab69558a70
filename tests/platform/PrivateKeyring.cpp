// GLib's headers use `signals` as a name, which Qt takes for a keyword: they come first.
#include <gio/gio.h>

#include "tests/platform/PrivateKeyring.h"

#include "tests/support/TempHome.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <thread>

namespace plivok::test {

namespace {

constexpr const char* password = "hasło testowe";

// Runs in the child between fork and exec, so it may only make async-signal-safe calls. The
// setting outlives the exec: if the tests crash and Teardown never runs, the kernel still kills
// the daemon.
void dieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

struct State {
    std::unique_ptr<QProcess> bus;
    std::unique_ptr<QProcess> keyring;
    // Null until startBus() has connected; call() depends on it.
    GDBusConnection* connection = nullptr;
};

State& state()
{
    static State made;
    return made;
}

// Blocks for at most 5 seconds. A failure of any kind comes back as null with its reason dropped,
// so callers choose what null means; a reply that is not null is theirs to unref. Floating
// `arguments` are consumed by the call.
GVariant* call(const char* destination, const char* path, const char* interface, const char* method,
               GVariant* arguments)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(state().connection, destination, path, interface, method, arguments,
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error)
        g_error_free(error);
    return reply;
}

// Asks the bus itself, so it gets an answer even while no keyring runs.
bool nameOwned()
{
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           g_variant_new("(s)", "org.freedesktop.secrets"));
    if (!reply)
        return false;
    // GLib writes a gboolean, which is the size of an int; the address of a bool would be overrun.
    gboolean owned = false;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

/// The object path of the default collection, or "" while there is none.
std::string defaultCollection()
{
    GVariant* reply = call("org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                           "ReadAlias", g_variant_new("(s)", "default"));
    if (!reply)
        return {};
    // "&o" lends a pointer into the reply, so the path is copied before the unref. The path "/" is
    // how the service says that the alias is not set.
    const gchar* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    std::string found = path && std::string(path) != "/" ? path : "";
    g_variant_unref(reply);
    return found;
}

// Counts as locked when there is no collection or the call fails, so that waiting for an unlocked
// keyring cannot end before the service really answers.
bool locked()
{
    const auto path = defaultCollection();
    if (path.empty())
        return true;
    GVariant* reply = call("org.freedesktop.secrets", path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"));
    if (!reply)
        return true;
    // "v" hands out a new reference to the inner value, so both it and the reply need an unref.
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool result = g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
    return result;
}

// Tries every 20 ms and throws after 15 seconds. The deadline is looked at only between tries, and
// locked() can block for two calls of 5 seconds, so the exception may come up to about 10 seconds
// late.
void waitUntil(const std::function<bool()>& done, const char* what)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            throw std::runtime_error(std::string("the private keyring did not get ready: ") + what);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void startBus()
{
    auto& s = state();
    if (s.bus)
        return;
    const auto folder = home() / "bus";
    std::filesystem::create_directories(folder / "services");
    const auto socket = folder / "socket";
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // dbus-daemon reads it.
    std::ofstream(folder / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type>"
        << "<listen>unix:path=" << socket.string() << "</listen><auth>EXTERNAL</auth>"
        << "<servicedir>" << (folder / "services").string() << "</servicedir>" // nothing starts on demand
        << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    s.bus = std::make_unique<QProcess>();
    s.bus->setChildProcessModifier(dieWithParent);
    s.bus->start("dbus-daemon", {"--nofork", "--print-address=1",
                                 "--config-file=" + QString::fromStdString((folder / "bus.conf").string())});
    if (!s.bus->waitForStarted(10000) || !s.bus->waitForReadyRead(10000))
        throw std::runtime_error("dbus-daemon did not start");
    // The daemon prints its address as one line, and trimmed() drops the line end. The variable
    // has to be set before g_bus_get_sync(), which looks the address up when it connects, and
    // before the keyring starts, which inherits it.
    const auto address = s.bus->readLine().trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);

    GError* error = nullptr;
    s.connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!s.connection)
        throw std::runtime_error("cannot reach the private bus");
    // Ending the bus at the end of the program must not end the program first.
    g_dbus_connection_set_exit_on_close(s.connection, false);
}

// Needs startBus() first. Returns once the default collection is unlocked, or throws.
void startKeyring()
{
    auto& s = state();
    s.keyring = std::make_unique<QProcess>();
    s.keyring->setChildProcessModifier(dieWithParent);
    s.keyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // In the foreground the daemon stays the very process that QProcess started, so terminate()
    // and kill() reach it.
    s.keyring->start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!s.keyring->waitForStarted(10000))
        throw std::runtime_error("gnome-keyring-daemon did not start");
    s.keyring->write(password);
    s.keyring->waitForBytesWritten(5000); // no event loop runs here to send it
    // The end of input completes the password, which is sent without a line end.
    s.keyring->closeWriteChannel();
    waitUntil(nameOwned, "name");
    waitUntil([] { return !locked(); }, "unlocked default collection");
}

void stopKeyring()
{
    auto& s = state();
    if (!s.keyring)
        return;
    s.keyring->terminate();
    if (!s.keyring->waitForFinished(5000)) {
        s.keyring->kill();
        s.keyring->waitForFinished(5000);
    }
    s.keyring.reset();
    // Without this wait, a keyring started next could take the old owner's name for its own and go
    // on too early.
    waitUntil([] { return !nameOwned(); }, "name released");
}

class Teardown : public ::testing::Environment {
public:
    void TearDown() override
    {
        auto& s = state();
        if (!s.bus)
            return;
        // The keyring goes first, because stopKeyring() asks the bus whether the name is free.
        stopKeyring();
        s.bus->terminate();
        s.bus->waitForFinished(5000);
        s.bus.reset();
    }
};

// Initialised before main(), and so in time for the test run. GoogleTest owns the environment and
// deletes it.
[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(new Teardown);

} // namespace

void PrivateKeyring::ensureUnlocked()
{
    startBus();
    // A keyring that lock() has locked is replaced by a new one, as the password is given only at
    // the start. With no event loop QProcess may still say Running after the daemon has died;
    // locked() then gets no answer, returns true and leads to a restart as well.
    if (state().keyring && state().keyring->state() == QProcess::Running && !locked())
        return;
    if (state().keyring)
        stopKeyring();
    startKeyring();
}

// A failed ASSERT leaves only this function, so the calling test goes on unless it checks for the
// failure.
void PrivateKeyring::lock()
{
    const auto path = defaultCollection();
    ASSERT_FALSE(path.empty());
    GVariantBuilder objects;
    g_variant_builder_init(&objects, G_VARIANT_TYPE("ao"));
    g_variant_builder_add(&objects, "o", path.c_str());
    // g_variant_new() ends the builder and takes its contents, so it needs no clearing. A reply
    // alone does not prove that the collection was locked, so the property is read again below.
    GVariant* reply = call("org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                           "Lock", g_variant_new("(ao)", &objects));
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    ASSERT_TRUE(locked());
}

// The bus keeps running with no owner for the secrets name; ensureUnlocked() can start a new
// keyring on it later.
void PrivateKeyring::stop()
{
    stopKeyring();
}

} // namespace plivok::test
