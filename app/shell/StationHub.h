#pragma once

#include "app/hub/Postbox.h"
#include "app/hub/Station.h"
#include "app/send/Outbox.h"
#include "app/send/PostboxOutbox.h"
#include "app/shell/SharedAgentBook.h"
#include "app/shell/ShellPorts.h"
#include "app/shell/StationCapsules.h"
#include "app/shell/StationCardExchange.h"
#include "platform/Folders.h"

#include <memory>
#include <optional>

namespace plivok {

class Clock;
class HttpClient;
class Keychain;
class SecretStore;
class Settings;
class SharedStore;

/// The hub of a normal start: the settings, the keychain's stores, the Station over them, its Postbox and
/// the card exchange over the Postbox, made in that order; each goes before what it stands on. The earlier
/// form's settings and keys are taken over before the first store is made, so that every store works in
/// the key group that gives.
class StationHub final : public ShellHub {
public:
    struct Desktop {
        Clipboard* clipboard = nullptr;
        Confirmations* confirmations = nullptr;
        Revealer* revealer = nullptr;
        DesktopHandlers* handlers = nullptr;
        LoginStart* login = nullptr;
    };

    struct Parts {
        const Folders& folders;
        /// Main-thread time; `linkClock` is the listeners' own.
        Clock& clock;
        Clock& linkClock;
        HttpClient& http;
        /// The identifier and key group of the bundle this copy runs from; none outside a bundle.
        std::optional<QString> bundleIdentifier;
        std::optional<QString> keychainGroup;
        /// Cleans what leaves; none makes cleaned sends fail.
        ParcelSender::Sanitizer sanitizer;
        /// Turn pasted pictures into PNG and photos into JPEG for agents; outside the tray's process.
        PngMaker png;
        Shipping::JpegMaker jpeg;
        Desktop desktop;
    };

    explicit StationHub(Parts parts);
    ~StationHub() override;

    [[nodiscard]] Station& station() { return *station_; }
    [[nodiscard]] Postbox& postbox() { return *postbox_; }
    /// What the owner sends: the draft, the recipients and the shipments.
    [[nodiscard]] Outbox& outbox() { return *outbox_; }
    [[nodiscard]] Settings& settings() { return *settings_; }
    [[nodiscard]] StationCardExchange& exchange() { return *exchange_; }
    /// The capsule keeper and the open request to a phone.
    [[nodiscard]] StationCapsules& capsules() { return *capsules_; }
    /// The key group every store was made with; none when there is none.
    [[nodiscard]] const std::optional<QString>& keychainGroup() const { return group_; }

    void startStation(bool restart) override;
    void startPostbox() override;
    void open(const QString& link) override;

private:
    std::unique_ptr<Settings> settings_;
    std::shared_ptr<Keychain> keychain_;
    std::optional<QString> group_;
    std::unique_ptr<SecretStore> keys_;
    std::unique_ptr<SharedStore> shared_;
    std::unique_ptr<SharedAgentBook> agentBook_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<Postbox> postbox_;
    std::unique_ptr<StationCardExchange> exchange_;
    std::unique_ptr<StationCapsules> capsules_;
    NoScriptHost scripts_;
    std::unique_ptr<PostboxOutbox> outboxPostbox_;
    std::unique_ptr<Outbox> outbox_;
    std::function<void(Postbox::Field)> postboxBefore_;
};

} // namespace plivok
