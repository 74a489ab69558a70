// Plivok: the tray application. Creates every long-lived object in order and hands the launch to the
// AppDelegate; a second start passes its links to the first and leaves.
#include "app/shell/AppDelegate.h"
#include "app/shell/AutostartLoginStart.h"
#include "app/shell/ConsoleFront.h"
#include "app/shell/DesktopConfirmations.h"
#include "app/shell/DesktopHandlersOnOpener.h"
#include "app/shell/InboxDrop.h"
#include "app/shell/Installer.h"
#include "app/shell/InstallerScene.h"
#include "app/shell/MotionPreference.h"
#include "app/shell/ShellQml.h"
#include "app/shell/ShellRevealer.h"
#include "app/shell/StationAgents.h"
#include "app/shell/StationHub.h"
#include "app/shell/StatusBarFront.h"
#include "app/shell/UDisksImages.h"
#include "app/shell/WelcomeFirstRun.h"
#include "app/statusbar/ClipboardWriter.h"
#include "app/ui/MediaPreviews.h"
#include "app/welcome/LoginItem.h"
#include "base/Arenas.h"
#include "base/Log.h"
#include "kit/link/DescriptorLimit.h"
#include "kit/link/Pairing.h"
#include "kit/media/MediaHelper.h"
#include "platform/CurlHttpClient.h"
#include "platform/DesktopIdleTime.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/desktop/ActiveWindowWatch.h"
#include "platform/desktop/BundleInstaller.h"
#include "platform/desktop/DesktopClipboard.h"
#include "platform/desktop/Opener.h"
#include "platform/desktop/RunningCopies.h"
#include "platform/desktop/ScreenSaverIdleTime.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/StatusItem.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>

#include <csignal>
#include <thread>

namespace {

using namespace plivok;
namespace fs = std::filesystem;

constexpr Log startLog{"start"};

fs::path xdg(const char* variable, const fs::path& home, const char* fallback)
{
    const QByteArray value = qgetenv(variable);
    return value.startsWith('/') ? fs::path(value.toStdString()) : home / fallback;
}

std::vector<fs::path> searchPath()
{
    std::vector<fs::path> out;
    const QByteArray path = qEnvironmentVariableIsSet("PATH") ? qgetenv("PATH") : QByteArrayLiteral("/usr/bin:/bin");
    for (const auto& part : QString::fromUtf8(path).split(u':', Qt::SkipEmptyParts))
        if (part.startsWith(u'/'))
            out.emplace_back(part.toStdString());
    return out;
}

// What the login entry starts: the bundle's program, or this one outside a bundle.
fs::path thisProgram(const std::optional<AppBundle>& running)
{
    if (running)
        return running->program();
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error);
}

class SceneWindow final : public ShellInstaller {
public:
    explicit SceneWindow(InstallerScene::Services services) : scene_(std::move(services)) {}
    void show() override { scene_.show(); }
    void bringForward() override { scene_.bringForward(); }

private:
    InstallerScene scene_;
};

} // namespace

int main(int argc, char** argv)
{
    limitAllocatorArenas();
    (void)raiseDescriptorLimit();
    // A reader that goes away must fail the write, not end the program: the log may be a pipe that an
    // installer handed on and whose reader has since stopped, and peers and helpers may close while we
    // write. Children start with the default again.
    std::signal(SIGPIPE, SIG_IGN);
    // The TLS library sets itself up while the connection to the screen is made, so that the listener
    // does not wait for it. Joined on every way out, so it never runs into the library's clean-up.
    const std::jthread tls{[] { Pairing::prepareTls(); }};
    // The screens are flat paper and need no shaders: the software renderer draws them for a third of
    // the memory that a GL stack takes. A backend named in the environment still wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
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
    const QByteArray homeVariable = qgetenv("HOME");
    const fs::path home = homeVariable.isEmpty() ? fs::path("/") : fs::path(homeVariable.toStdString());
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

    // One Plivok per user: the lock comes before anything is swept or listens. Installing starts take
    // turns under a lock of their own, since the copies they replace hold the first until they quit.
    SingleInstance instance{instanceFolder};
    SingleInstance installers{instanceFolder, nullptr, SingleInstance::installers};
    const bool installing = installer.needsInstall();
    switch ((installing ? installers : instance).claimOrHandOver(installing ? QStringList{} : links)) {
    case SingleInstance::Start::first:
        break;
    case SingleInstance::Start::handedOver:
        return 0;
    case SingleInstance::Start::refused:
        startLog.error("Plivok już działa, ale nie przyjmuje naraz więcej niż %1 linków ani więcej niż 1 MiB",
                       QString::number(SingleInstance::mostLinks));
        return 1;
    case SingleInstance::Start::noAnswer:
        startLog.error("Plivok już działa, ale nie odpowiada");
        return 1;
    }

    const auto configHome = xdg("XDG_CONFIG_HOME", home, ".config");
    const MotionPreference motion{configHome};
    // Windows made once keep what was asked at the start; the arrival panel asks again every time.
    const bool reduceMotion = motion.reduced();
    ProcessRunner helperRunner{clock};
    MediaHelper media{helperRunner, MediaHelper::besideThisProgram(),
                      Folders::ensurePrivate(folders.temporary() / "media")};
    // Documents show the pictures that the desktop's file managers keep of them.
    auto previews =
        std::make_shared<MediaPreviews>(media, DesktopThumbnails{xdg("XDG_CACHE_HOME", home, ".cache") / "thumbnails"});
    const UiEnvironment::Services ui{.clock = &clock, .previews = previews, .reduceMotion = reduceMotion};
    QQmlEngine engine;
    ShellQml::install(engine, ui);

    // What the hub reaches of the desktop; each lives as long as the program.
    DesktopConfirmations confirmations;
    // Pictures for other programs' pastes are made by the helper, never in this process.
    DesktopClipboard desktopClipboard{[&media](fs::path photo) { return media.pastePicture(std::move(photo)); }};
    ClipboardWriter clipboard{desktopClipboard};
    Opener opener{runner, searchPath(), ProcessRunner::currentEnvironment()};
    DesktopHandlersOnOpener handlers{
        opener, DesktopHandlersOnOpener::configFolders(configHome, xdg("XDG_DATA_HOME", home, ".local/share"))};
    AutostartLoginStart loginStart{Autostart{configHome}, thisProgram(running), running ? running->icon() : fs::path()};
    CurlHttpClient http{clock};
    StationHub* hubRef = nullptr;
    ScreenSaverIdleTime screenSaverIdle;
    DesktopIdleTime idleTime{&screenSaverIdle};
    // Things handed over for the next Claude Code session wait here for its hook.
    const auto inbox = std::make_shared<const InboxDrop>(folders.support() / "Claude");
    // Plugged into the Station, so made before it and gone after it.
    std::unique_ptr<StationAgents> agents;
    ActiveWindowWatch frontWatch;
    StatusBarFront* barRef = nullptr;
    std::unique_ptr<StationLoginItem> loginItem;
    ShellRevealer revealer{[&barRef] { return barRef; }};
    const auto bundleVersion = running ? running->version() : std::nullopt;
    // The operators' console stands on the hub's key store; it comes up with the hub.
    ConsoleFront console;

    AppDelegate delegate{{
        .clock = clock,
        .arguments = arguments,
        .needsInstall = [installing] { return installing; },
        .makeInstaller = [&]() -> std::unique_ptr<ShellInstaller> {
            return std::make_unique<SceneWindow>(
                InstallerScene::Services{installer, clock, engine, reduceMotion, [] { QCoreApplication::quit(); }});
        },
        .makeHub = [&]() -> std::unique_ptr<ShellHub> {
            auto hub = std::make_unique<StationHub>(StationHub::Parts{
                .folders = folders,
                .clock = clock,
                .linkClock = linkClock,
                .http = http,
                .bundleIdentifier = bundleVersion ? std::optional(bundleVersion->identifier) : std::nullopt,
                .keychainGroup = bundleVersion ? std::optional(bundleVersion->keychainGroup) : std::nullopt,
                .sanitizer = [&media](ShareSource source,
                                      fs::path folder) { return media.sanitize(std::move(source), std::move(folder)); },
                .png = [&media](QByteArray picture) { return media.png(std::move(picture)); },
                .jpeg =
                    [&media](fs::path file, QString name, fs::path folder) {
                        return media.convertToJPEG(std::move(file), std::move(name), std::move(folder));
                    },
                .desktop = {.clipboard = &clipboard,
                            .confirmations = &confirmations,
                            .revealer = &revealer,
                            .handlers = &handlers,
                            .login = &loginStart,
                            .pasteboard = {
                                .text = [&desktopClipboard] { return desktopClipboard.read().text; },
                                .setText = [&desktopClipboard](
                                               const QString& text) { desktopClipboard.write({.texts = {text}}); },
                                .setImage = [](const QImage& image) { QGuiApplication::clipboard()->setImage(image); },
                            }},
            });
            hubRef = hub.get();
            console.start({.clock = clock,
                           .http = http,
                           .engine = engine,
                           .secrets = hub->consoleKeys(),
                           .keyring = hub->keyring(),
                           .power = &hub->power()});
            auto places = AgentPlaces::standard(home, folders.temporary(), folders.support(), folders.downloads(),
                                                AgentPlaces::loginShellOfUser(), ProcessRunner::currentEnvironment());
            places.webHost = hub->settings().text(u"sessionWebHost");
            agents = std::make_unique<StationAgents>(StationAgents::Parts{
                .station = hub->station(),
                .places = std::move(places),
                .runner = runner,
                .clock = clock,
                .desktop = &handlers,
                .drop = inbox,
                .idle = &idleTime,
            });
            hub->station().setAgents(agents.get());
            // Another application in front may be where a session is to be handed off: look at once.
            frontWatch.onActivated = [&station = hub->station()] { station.noteAppActivated(); };
            frontWatch.start();
            return hub;
        },
        .makeStatusBar = [&](ShellHub&, bool hidden) -> std::unique_ptr<ShellStatusBar> {
            auto bar = std::make_unique<StatusBarFront>(StatusBarFront::Parts{
                .station = hubRef->station(),
                .postbox = &hubRef->postbox(),
                .outbox = &hubRef->outbox(),
                .linka = &hubRef->capsules().linka(),
                .exchange = &hubRef->exchange(),
                .clock = clock,
                .engine = engine,
                .clipboard = clipboard,
                .opener = opener,
                .media = &media,
                .downloads = folders.downloads(),
                .previews = previews,
                .reduceMotion = [&motion] { return motion.reduced(); },
                .hidden = hidden,
                .console = console.model(),
                .consoleCard = console.popover(),
            });
            barRef = bar.get();
            return bar;
        },
        .makeFirstRun = [&](ShellHub&) -> std::unique_ptr<ShellFirstRun> {
            loginItem = std::make_unique<StationLoginItem>(hubRef->station().systemActions());
            return std::make_unique<WelcomeFirstRun>(WelcomeFirstRun::Parts{
                .station = hubRef->station(),
                .settings = hubRef->settings(),
                .login = *loginItem,
                .clock = clock,
                .downloads = folders.downloads(),
                .ui = ui,
            });
        },
        .console = &console,
        .waitForPredecessor = [&](pid_t pid, Duration timeout) { return installer.waitForPredecessor(pid, timeout); },
        .detachDiskImage = [&](fs::path volume) { return installer.detachDiskImage(std::move(volume)); },
        .activate = {},
    }};
    for (auto* lock : {&instance, &installers})
        QObject::connect(lock, &SingleInstance::started, &delegate, [&delegate](const QStringList& more) {
            delegate.startedAgain(more, StatusItem::trayAvailable());
        });
    delegate.open(links);
    delegate.start();
    // Only now does this copy count as running, for an installer that waits for it and for later starts.
    instance.listen();
    installers.listen();
    return QApplication::exec();
}
