// The shipped program, driven from outside as its owner would: a fresh home, a display with a window
// manager, a tray over the session bus, the pointer and other processes.
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace plivok;
using namespace std::chrono_literals;

namespace {

fs::path bin()
{
    return fs::path(qEnvironmentVariable("PLIVOK_BIN").toStdString());
}

void stop(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished();
}

/// One owner's home, with coding tools that are stubs found ahead of the system's.
struct Owner {
    fs::path home = test::freshFolder("owner");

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

    Running start(const QStringList& arguments) const
    {
        Running process{new QProcess};
        process->setProcessEnvironment(environment());
        process->start(QString::fromStdString((bin() / "plivok").string()), arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    /// The running copies of the program that live in this home.
    [[nodiscard]] int copies() const
    {
        int count = 0;
        const auto mark = "HOME=" + home.string();
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code error;
            if (fs::read_symlink(entry.path() / "exe", error).filename() != "plivok" || error)
                continue;
            std::ifstream in(entry.path() / "environ", std::ios::binary);
            for (std::string variable; std::getline(in, variable, '\0');)
                if (variable == mark)
                    ++count;
        }
        return count;
    }
};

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

/// Sockets that listen in this network namespace, which is the test's own.
int listening()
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

} // namespace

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
    // The first copy got the link: without the card exchange it says so and leaves it.
    EXPECT_TRUE(test::waitFor([&] {
        first->waitForReadyRead(50);
        return first->readAllStandardError().contains("link wizytówki");
    }));
    EXPECT_EQ(owner.copies(), 1);
    EXPECT_EQ(Tray::icons(), 1);
    stop(*first);
}
