#include "app/shell/StationHub.h"

#include "app/hub/SettingsMigration.h"
#include "kit/identity/KeyMove.h"
#include "platform/Keychain.h"
#include "platform/KeychainSecretStore.h"
#include "platform/KeychainSharedStore.h"
#include "platform/Power.h"
#include "platform/Settings.h"

#include <QSysInfo>

namespace plivok {

namespace {

// Where a build under the former identifier kept its settings.
std::filesystem::path formerSettingsFile(const Folders& folders, const QString& identifier)
{
    return folders.settingsFile().parent_path().parent_path() / identifier.toStdString() / "settings.json";
}

} // namespace

StationHub::StationHub(Parts parts)
    : settings_(std::make_unique<Settings>(parts.folders.settingsFile())),
      keychain_(Keychain::forInstallation(*settings_, parts.folders))
{
    MigrationFacts facts{.bundleIdentifier = parts.bundleIdentifier, .keychainGroup = parts.keychainGroup};
    if (const auto former = FormerDefaults::formerDomain(parts.bundleIdentifier))
        facts.formerSettings = readFormerSettings(formerSettingsFile(parts.folders, *former));
    group_ = migrateSettings(*settings_, *keychain_, facts, parts.clock.now());

    keys_ = std::make_unique<KeychainSecretStore>(keychain_, group_);
    // The owner's person, @name and agents live in the shared store, so there always is one; without a
    // key group it is the one without a group.
    shared_ = std::make_unique<KeychainSharedStore>(keychain_, group_.value_or(QString()));
    const auto& folders = parts.folders;
    const auto macName = QSysInfo::machineHostName();
    station_ = std::make_unique<Station>(Station::Parts{
        .settings = *settings_,
        .keys = *keys_,
        .shared = *shared_,
        .clock = parts.clock,
        .linkClock = parts.linkClock,
        .folders = {.downloads = folders.downloads(), .support = folders.support(), .work = folders.temporary()},
        .macName = macName,
        .hasBattery = Power::hasInternalBattery(),
        .advertise = true,
        .loopbackOnly = false,
        .clipboard = parts.desktop.clipboard,
        .confirmations = parts.desktop.confirmations,
        .revealer = parts.desktop.revealer,
    });
    station_->setDesktop(parts.desktop.handlers);
    station_->setLoginStart(parts.desktop.login);
    agentBook_ = std::make_unique<SharedAgentBook>(*shared_, folders.support(), parts.http, parts.clock);
    postbox_ = std::make_unique<Postbox>(Postbox::Parts{
        .settings = *settings_,
        .secrets = *keys_,
        .shared = *shared_,
        .http = parts.http,
        .clock = parts.clock,
        .support = folders.support(),
        .work = folders.temporary(),
        .macName = macName,
        .power = nullptr,
        .sanitizer = std::move(parts.sanitizer),
        .agents = agentBook_.get(),
    });
    station_->setRelay(postbox_.get());
    exchange_ = std::make_unique<StationCardExchange>(StationCardExchange::Parts{
        .postbox = *postbox_,
        .secrets = *keys_,
        .http = parts.http,
        .clock = parts.clock,
        .ownCards = [station = station_.get()] { return station->confirmedCards(); },
    });
    station_->setCardExchange(exchange_.get());
    capsules_ = std::make_unique<StationCapsules>(StationCapsules::Parts{
        .station = *station_,
        .postbox = *postbox_,
        .clock = parts.clock,
        .support = folders.support(),
        .scratch = folders.temporary(),
    });

    // The Outbox sends to the owner's confirmed devices; agents found gone are not recorded here yet.
    outboxPostbox_ =
        std::make_unique<PostboxOutbox>(*postbox_, [station = station_.get()] { return station->confirmedCards(); });
    outbox_ = std::make_unique<Outbox>(Outbox::Parts{
        .postbox = *outboxPostbox_,
        .clock = parts.clock,
        .under = folders.temporary(),
        .scripts = &scripts_,
        .png = std::move(parts.png),
        .jpeg = std::move(parts.jpeg),
    });
    // The shipments' texts follow the uploads' progress.
    postboxBefore_ = std::move(postbox_->changed);
    postbox_->changed = [this](Postbox::Field field) {
        if (field == Postbox::Field::uploads)
            outbox_->noteUploadProgress();
        if (postboxBefore_)
            postboxBefore_(field);
    };
}

StationHub::~StationHub()
{
    // The Outbox and the card exchange lean on the Postbox and the Station: they go first. The Station
    // holds the capsules and the Postbox as its relay side; then it goes, then the capsules, which send
    // through the Postbox, and the Postbox last.
    postbox_->changed = std::move(postboxBefore_);
    outbox_.reset();
    outboxPostbox_.reset();
    station_->setCardExchange(nullptr);
    exchange_.reset();
    station_.reset();
    capsules_.reset();
    postbox_.reset();
}

void StationHub::startStation(bool restart)
{
    station_->start(restart);
}

void StationHub::startPostbox()
{
    postbox_->start();
}

void StationHub::open(const QString& link)
{
    station_->open(link);
}

} // namespace plivok
