#pragma once

// The shipped program, driven from outside as its owner would: a fresh home, a display with a window
// manager, a tray over the session bus, the keyboard, the screen and other processes.
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace plivok::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline fs::path bin()
{
    return fs::path(qEnvironmentVariable("PLIVOK_BIN").toStdString());
}

inline void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished();
}

/// Runs a tool of the display to its end and gives what it printed; by default on the test's own display.
inline QByteArray tool(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput().trimmed();
}

/// Presses a key where the keyboard is, as the owner would.
inline void press(const char* key)
{
    tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(key)});
}

/// The process whose window has the keyboard; 0 for none.
inline qint64 focusedProcess()
{
    return tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")})
        .toLongLong();
}

/// What the QR codes on the screen say, one per line; empty when it shows none.
inline QByteArray codesOnScreen()
{
    const auto shot = test::freshFolder("shot") / "screen.png";
    tool(QStringLiteral("import"),
         {QStringLiteral("-window"), QStringLiteral("root"), QString::fromStdString(shot.string())});
    return tool(QStringLiteral("zbarimg"),
                {QStringLiteral("--quiet"), QStringLiteral("--raw"), QString::fromStdString(shot.string())});
}

/// Sockets that listen in this network namespace, which is the test's own.
inline int listening()
{
    int count = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        for (std::string line; std::getline(in, line);)
            if (line.find(" 0A ") != std::string::npos)
                ++count;
    }
    return count;
}

/// The port the program listens on in this network namespace, from the kernel's table; `besides` is
/// another server's, which is passed over.
inline std::optional<std::uint16_t> listeningPort(std::optional<std::uint16_t> besides = std::nullopt)
{
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto port = std::uint16_t(std::stoul(local.substr(local.rfind(':') + 1), nullptr, 16));
            if (state == "0A" && port != besides)
                return port;
        }
    }
    return std::nullopt;
}

/// The pairing link of the program's own first phone, read from the key file it keeps.
inline std::optional<QByteArray> legacyLink(const fs::path& secrets)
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

/// One owner's home, with coding tools that are stubs found ahead of the system's.
struct Owner {
    fs::path home = test::freshFolder("owner");
    fs::path config = home / ".config";
    fs::path data = home / ".local/share";
    /// Set for the program beside the home's own variables.
    QProcessEnvironment more;

    Owner()
    {
        fs::create_directories(home / "stubs");
        fs::create_directories(home / "Downloads");
        for (const char* tool : {"claude", "codex"}) {
            std::ofstream(home / "stubs" / tool) << "#!/bin/sh\nexit 1\n";
            fs::permissions(home / "stubs" / tool, fs::perms::owner_all);
        }
    }

    [[nodiscard]] QProcessEnvironment environment() const
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        const auto at = [this](const char* below) { return QString::fromStdString((home / below).string()); };
        environment.insert("HOME", QString::fromStdString(home.string()));
        environment.insert("XDG_CONFIG_HOME", at(".config"));
        environment.insert("XDG_DATA_HOME", at(".local/share"));
        environment.insert("XDG_CACHE_HOME", at(".cache"));
        environment.insert("XDG_DOWNLOAD_DIR", at("Downloads"));
        environment.insert("PATH", at("stubs") + ":/usr/bin:/bin");
        environment.insert("QT_QUICK_BACKEND", "software");
        environment.insert("LANG", "pl_PL.UTF-8");
        environment.remove("LC_ALL");
        environment.remove("QT_QPA_PLATFORM");
        for (const auto& name : more.keys())
            environment.insert(name, more.value(name));
        return environment;
    }

    struct Stop {
        void operator()(QProcess* process) const
        {
            stop(*process);
            delete process;
        }
    };
    using Running = std::unique_ptr<QProcess, Stop>;

    /// Starts `program`, by default the one of the build.
    Running start(const QStringList& arguments, const fs::path& program = bin() / "plivok") const
    {
        Running process{new QProcess};
        process->setProcessEnvironment(environment());
        process->start(QString::fromStdString(program.string()), arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    /// The running copies of the program that live in this home: their process ids and programs.
    [[nodiscard]] std::vector<std::pair<qint64, fs::path>> running() const
    {
        std::vector<std::pair<qint64, fs::path>> out;
        const auto mark = "HOME=" + home.string();
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code error;
            const auto program = fs::read_symlink(entry.path() / "exe", error);
            if (error || program.filename() != "plivok")
                continue;
            std::ifstream in(entry.path() / "environ", std::ios::binary);
            for (std::string variable; std::getline(in, variable, '\0');)
                if (variable == mark)
                    out.emplace_back(std::stoll(entry.path().filename().string()), program);
        }
        return out;
    }

    [[nodiscard]] int copies() const { return int(running().size()); }

    /// Ends every copy that runs in this home, also those that others started for us.
    void endAll() const
    {
        for (const auto& [pid, program] : running())
            ::kill(pid_t(pid), SIGTERM);
        EXPECT_TRUE(test::waitFor([this] { return copies() == 0; }, 10s));
    }
};

/// A bundle of the programs of the build, as a download or an installation holds it.
inline fs::path makeBundle(const fs::path& root, const char* version, const char* build)
{
    fs::create_directories(root);
    for (const char* program : {"plivok", "plivok-media"})
        fs::copy_file(bin() / program, root / program, fs::copy_options::overwrite_existing);
    std::ofstream(root / "version") << "identifier=pl.vesmarick.mac\nversion=" << version << "\nbuild=" << build
                                    << "\nkeychainGroup=pl.vesmarick.shared\n";
    std::ofstream(root / "plivok.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"/>)";
    return root;
}

/// The version a bundle's version file names; empty when there is none.
inline std::string versionOf(const fs::path& root)
{
    std::ifstream in(root / "version");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("version="))
            return line.substr(8);
    return {};
}

/// The panel's side of the tray: a watcher on the session bus that lists the icons.
struct Tray {
    QProcess watcher;

    Tray()
    {
        watcher.start(QString::fromStdString((bin() / "desktop_sni_watcher").string()), {});
        EXPECT_TRUE(test::waitFor([this] {
            watcher.waitForReadyRead(50);
            return watcher.readAllStandardOutput().contains("ready");
        }));
    }
    ~Tray()
    {
        watcher.terminate();
        watcher.waitForFinished();
    }

    [[nodiscard]] static int icons()
    {
        QDBusInterface list("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                            QDBusConnection::sessionBus());
        return int(list.property("RegisteredStatusNotifierItems").toStringList().size());
    }
};

} // namespace plivok::e2e
