// Plivok: the tray application. Creates every long-lived object in order and hands the launch to the
// AppDelegate; a second start passes its links to the first and leaves.
#include "app/shell/AppDelegate.h"
#include "app/shell/DesktopConfirmations.h"
#include "app/shell/Installer.h"
#include "app/shell/InstallerScene.h"
#include "app/shell/ShellQml.h"
#include "app/shell/ShellRevealer.h"
#include "app/shell/StationHub.h"
#include "app/shell/UDisksImages.h"
#include "base/Log.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/desktop/BundleInstaller.h"
#include "platform/desktop/RunningCopies.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/StatusItem.h"

#include <QApplication>
#include <QQmlEngine>

#include <cstdlib>

namespace {

using namespace plivok;
namespace fs = std::filesystem;

const Log startLog{"start"};

fs::path xdg(const char* variable, const fs::path& home, const char* fallback)
{
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? fs::path(value) : home / fallback;
}

class SceneWindow final : public ShellInstaller {
public:
    explicit SceneWindow(InstallerScene::Services services) : scene_(std::move(services)) {}
    void show() override { scene_.show(); }

private:
    InstallerScene scene_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plivok"));
    QApplication::setDesktopFileName(QStringLiteral("pl.vesmarick.Plivok"));
    QApplication::setQuitOnLastWindowClosed(false);

    const auto arguments = QCoreApplication::arguments();
    QStringList links;
    for (const auto& argument : arguments.mid(1))
        if (argument.startsWith(u"vesmarick:", Qt::CaseInsensitive))
            links << argument;

    const auto folders = Folders::fromEnvironment();
    const fs::path home = std::getenv("HOME") ? std::getenv("HOME") : "/";
    SystemClock clock;
    SystemClock linkClock;
    ProcessRunner runner{clock};
    UDisksImages disks{{}};
    const auto running = AppBundle::running();
    auto copies = Installer::knownIdentifiers();
    if (const auto version = running ? running->version() : std::nullopt;
        version && !copies.contains(version->identifier))
        copies << version->identifier;
    const auto instanceFolder = SingleInstance::runtimeFolder(folders.temporary());
    Installer installer{{.clock = clock,
                         .runner = runner,
                         .home = home,
                         .dataHome = xdg("XDG_DATA_HOME", home, ".local/share"),
                         .configHome = xdg("XDG_CONFIG_HOME", home, ".config"),
                         .instanceFolder = instanceFolder,
                         .running = running,
                         .arguments = arguments,
                         .folders = BundleInstaller::candidates(home),
                         .copies = copies,
                         .disks = &disks,
                         .mounts = {}}};

    // One Plivok per user: the lock comes before anything is swept or listens. An installing start
    // takes no lock, since the copies it replaces hold it until they quit.
    SingleInstance instance{instanceFolder};
    const bool installing = installer.needsInstall();
    if (!installing) {
        for (int attempt = 0; !instance.claim(); ++attempt) {
            const auto outcome = instance.handOver(links);
            if (outcome == SingleInstance::HandOver::delivered)
                return 0;
            if (outcome == SingleInstance::HandOver::noAnswer || attempt == 3) {
                startLog.error("Plivok już działa, ale nie odpowiada");
                return 1;
            }
        }
    }

    QQmlEngine engine;
    ShellQml::install(engine, {.clock = &clock});
    DesktopConfirmations confirmations;
    AppDelegate* delegateRef = nullptr;
    ShellRevealer revealer{[&delegateRef] { return delegateRef ? delegateRef->statusBar() : nullptr; }};

    AppDelegate delegate{{
        .clock = clock,
        .arguments = arguments,
        .needsInstall = [installing] { return installing; },
        .makeInstaller = [&]() -> std::unique_ptr<ShellInstaller> {
            return std::make_unique<SceneWindow>(
                InstallerScene::Services{installer, clock, engine, false, [] { QCoreApplication::quit(); }});
        },
        .makeHub = [&]() -> std::unique_ptr<ShellHub> {
            return std::make_unique<StationHub>(
                folders, clock, linkClock,
                StationHub::Desktop{.clipboard = nullptr, .confirmations = &confirmations, .revealer = &revealer});
        },
        .makeStatusBar = {},
        .makeFirstRun = {},
        .console = nullptr,
        .waitForPredecessor = [&](pid_t pid, Duration timeout) { return installer.waitForPredecessor(pid, timeout); },
        .detachDiskImage = [&](fs::path volume) { return installer.detachDiskImage(std::move(volume)); },
        .activate = {},
    }};
    delegateRef = &delegate;
    QObject::connect(&instance, &SingleInstance::started, &delegate, [&delegate](const QStringList& more) {
        delegate.startedAgain(more, StatusItem::trayAvailable());
    });
    delegate.open(links);
    delegate.start();
    return QApplication::exec();
}
