#pragma once

#include "app/hub/Station.h"
#include "app/shell/ShellPorts.h"
#include "platform/Folders.h"

#include <memory>

namespace plivok {

class Clock;
class Keychain;
class SecretStore;
class Settings;
class SharedStore;

/// The hub of a normal start: the settings, the keychain's stores and the Station over them, made in
/// that order and gone in the reverse.
class StationHub final : public ShellHub {
public:
    struct Desktop {
        Clipboard* clipboard = nullptr;
        Confirmations* confirmations = nullptr;
        Revealer* revealer = nullptr;
    };

    /// The access group of the store that the owner's devices share.
    static constexpr const char* sharedGroup = "pl.vesmarick.shared";

    StationHub(const Folders& folders, Clock& clock, Clock& linkClock, Desktop desktop);
    ~StationHub() override;

    [[nodiscard]] Station& station() { return *station_; }
    [[nodiscard]] Settings& settings() { return *settings_; }

    void startStation(bool restart) override;
    void startPostbox() override;
    void open(const QString& link) override;

private:
    std::unique_ptr<Settings> settings_;
    std::shared_ptr<Keychain> keychain_;
    std::unique_ptr<SecretStore> keys_;
    std::unique_ptr<SharedStore> shared_;
    std::unique_ptr<Station> station_;
};

} // namespace plivok
