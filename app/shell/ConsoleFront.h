#pragma once

#include "app/shell/ShellPorts.h"
#include "base/Task.h"
#include "platform/DesktopScreenLock.h"
#include "platform/UserSession.h"

#include <memory>

class QQmlEngine;

namespace plivok {

class Clock;
class ConsolePrompt;
class HttpClient;
class KeyringWorker;
class Power;
class Reruvu;
class ReruvuOkno;
class ReruvuPopover;
class SecretStore;

/// The operators' console in the running program: its model over this computer's key store, the
/// prompt for the operator key's secret, the one console window and the card under the tray icon. It
/// is there once the hub is: until start(), console links are not taken.
class ConsoleFront final : public ShellConsole {
public:
    struct Parts {
        Clock& clock;
        HttpClient& http;
        /// Has the shared controls installed; outlives this.
        QQmlEngine& engine;
        /// The hub's key store and the thread that asks it; both outlive what start() makes, which
        /// stop() ends before the hub goes.
        SecretStore& secrets;
        KeyringWorker& keyring;
        Power* power = nullptr;
    };

    ConsoleFront();
    ~ConsoleFront() override;

    /// Makes the console and lets it load its key and server. Once.
    void start(Parts parts);
    bool handleLink(const QString& link) override;
    /// Ends the console's tasks and drops its window, card, prompt and model.
    void stop() override;

    /// None before start().
    [[nodiscard]] Reruvu* model() const { return model_.get(); }
    [[nodiscard]] ReruvuPopover* popover() const { return popover_.get(); }

private:
    DesktopScreenLock screen_;
    LogindUserSession seat_;
    std::unique_ptr<ConsolePrompt> prompt_;
    std::unique_ptr<Reruvu> model_;
    std::unique_ptr<ReruvuOkno> window_;
    std::unique_ptr<ReruvuPopover> popover_;
    Scope tasks_;
};

} // namespace plivok
