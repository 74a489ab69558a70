#pragma once

#include "app/hub/Postbox.h"
#include "app/hub/Station.h"
#include "app/people/CardExchange.h"
#include "app/send/Outbox.h"
#include "app/send/PostboxOutbox.h"
#include "app/shell/SharedAgentBook.h"
#include "app/shell/ShellPorts.h"
#include "app/shell/StationCapsules.h"
#include "platform/Folders.h"
#include "platform/Keychain.h"

#include <memory>
#include <optional>

namespace plivok {

class Clock;
class HttpClient;
class KeyringWorker;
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
        /// What the people screen copies and pastes.
        CardExchange::Pasteboard pasteboard;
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
    [[nodiscard]] CardExchange& exchange() { return *exchange_; }
    /// The capsule keeper and the open request to a phone.
    [[nodiscard]] StationCapsules& capsules() { return *capsules_; }
    /// The store of this computer's own keys.
    [[nodiscard]] SecretStore& keys() { return *keys_; }
    /// The store of the console's key and server: keys(), except in a start whose move into the key group
    /// failed, where it also looks in the group, so that a key kept there never reads as absent.
    [[nodiscard]] SecretStore& consoleKeys() { return consoleKeys_ ? *consoleKeys_ : *keys_; }
    /// The one thread on which the keychain is asked.
    [[nodiscard]] KeyringWorker& keyring() { return *keyring_; }
    [[nodiscard]] Power& power() { return *power_; }
    /// The key group every store was made with; none when there is none.
    [[nodiscard]] const std::optional<QString>& keychainGroup() const { return group_; }
    /// Why this start could not settle its keychain; everything that needs a key then waits for the
    /// owner to mend it and start again.
    [[nodiscard]] const std::optional<KeychainChoiceError>& keychainProblem() const { return keychainProblem_; }
    /// The owner's words for such a problem: what is wrong, and how to mend it.
    [[nodiscard]] static std::pair<QString, QString> keychainNotice(const KeychainChoiceError& problem,
                                                                    const std::filesystem::path& settings,
                                                                    const std::filesystem::path& secrets);

    void startStation(bool restart) override;
    void startPostbox() override;
    void open(const QString& link) override;
    void endWork() override;

private:
    std::unique_ptr<Settings> settings_;
    std::optional<KeychainChoiceError> keychainProblem_;
    /// Sleep and wake, for the Postbox and the capsules alike; one delay of each sleep for the program.
    std::unique_ptr<Power> power_;
    std::shared_ptr<Keychain> keychain_;
    std::optional<QString> group_;
    std::unique_ptr<SecretStore> keys_;
    std::unique_ptr<SecretStore> consoleKeys_;
    std::unique_ptr<SharedStore> shared_;
    /// Read and written by jobs on the keyring's thread, so it outlives that thread.
    std::unique_ptr<SharedAgentBook> agentBook_;
    /// Goes after everything that asks the keychain through it, and before what its queued jobs touch:
    /// the stores and the agent book above.
    std::unique_ptr<KeyringWorker> keyring_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<Postbox> postbox_;
    std::unique_ptr<CardExchange> exchange_;
    std::unique_ptr<StationCapsules> capsules_;
    NoScriptHost scripts_;
    std::unique_ptr<PostboxOutbox> outboxPostbox_;
    std::unique_ptr<Outbox> outbox_;
    Listeners<Postbox::Field>::Subscription postboxChanges_;
};

} // namespace plivok
