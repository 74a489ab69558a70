#pragma once

#include "app/shell/InstallHandoff.h"
#include "app/shell/ShellPorts.h"
#include "base/Clock.h"
#include "base/Task.h"

#include <QObject>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace plivok {

/// Builds the running application in a fixed order and routes the links it is opened with. An
/// installing start makes the installer's window and nothing else; a normal start makes the hub, the
/// tray, the first run when one is due, brings the hub up, handles the links that came meanwhile and
/// finishes a hand-over from the copy that installed it. Main thread.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    struct Parts {
        Clock& clock;
        /// This process's arguments.
        QStringList arguments;
        std::function<bool()> needsInstall;
        std::function<std::unique_ptr<ShellInstaller>()> makeInstaller;
        std::function<std::unique_ptr<ShellHub>()> makeHub;
        /// May give nothing: then there is no icon.
        std::function<std::unique_ptr<ShellStatusBar>(ShellHub& hub, bool hidden)> makeStatusBar;
        /// May give nothing: then no first run is offered and the listener comes up at once.
        std::function<std::unique_ptr<ShellFirstRun>(ShellHub& hub)> makeFirstRun;
        /// Absent until there is a console; its links are then dropped.
        ShellConsole* console = nullptr;
        std::function<Task<void>(pid_t pid, Duration timeout)> waitForPredecessor;
        std::function<Task<void>(std::filesystem::path volume)> detachDiskImage;
        /// Brings the application to the front, for a popover it opens by itself.
        std::function<void()> activate;
    };

    explicit AppDelegate(Parts parts);
    /// The quit, in one place. Takes down what the launch stood up in the order each was built on the
    /// other: the tray and the first run; then, once the program's thread pool has finished what it was
    /// given, the console, then the hub whose key store and keyring thread both of them use.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void start();
    /// Links opened with the application: held until the start-up is ready for them, handled after.
    void open(const QStringList& links);
    /// Another start of the application, with its links. With no tray to click, it opens the menu; in
    /// an installing start, the installer comes forward.
    void startedAgain(const QStringList& links, bool trayAvailable);

    [[nodiscard]] bool installing() const { return installer_ != nullptr; }
    [[nodiscard]] ShellHub* hub() const { return hub_.get(); }
    [[nodiscard]] ShellStatusBar* statusBar() const { return statusBar_.get(); }
    [[nodiscard]] ShellWelcome* welcome() const { return welcome_.get(); }

    /// Whether `link` names the console: the scheme exactly "vesmarick" and the host exactly "reruvu".
    [[nodiscard]] static bool isConsoleLink(const QString& link);

private:
    void handleLinks(const QStringList& links);
    Task<void> finishStartup(std::optional<InstallHandoff> handoff);
    void welcomeFinished(bool openMenu);

    Parts parts_;
    std::unique_ptr<ShellInstaller> installer_;
    std::unique_ptr<ShellHub> hub_;
    std::unique_ptr<ShellStatusBar> statusBar_;
    std::unique_ptr<ShellFirstRun> firstRun_;
    std::unique_ptr<ShellWelcome> welcome_;
    std::optional<QStringList> pendingLinks_ = QStringList{};
    Scope scope_;
};

} // namespace plivok
