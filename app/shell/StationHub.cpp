#include "app/shell/StationHub.h"

#include "app/hub/SettingsMigration.h"
#include "kit/identity/KeyMove.h"
#include "kit/relay/RelayServer.h"
#include "platform/Keychain.h"
#include "platform/KeychainSecretStore.h"
#include "platform/KeychainSharedStore.h"
#include "platform/KeyringWorker.h"
#include "platform/LogindSleep.h"
#include "platform/Power.h"
#include "platform/Settings.h"

#include "base/Log.h"
#include "base/Strings.h"

#include <QSysInfo>

namespace plivok {

using namespace Qt::StringLiterals;

namespace {

constexpr Log log{"sejf"};

// Where a build under the former identifier kept its settings.
std::filesystem::path formerSettingsFile(const Folders& folders, const QString& identifier)
{
    return folders.settingsFile().parent_path().parent_path() / identifier.toStdString() / "settings.json";
}

// The installation's keychain; when the start cannot tell which one that is, one that fails every call
// with the reason, and the reason in `problem`.
std::shared_ptr<Keychain> openKeychain(Settings& settings, const Folders& folders,
                                       std::optional<KeychainChoiceError>& problem)
{
    try {
        return Keychain::forInstallation(settings, folders);
    } catch (const KeychainChoiceError& error) {
        log.error("nie wiem, gdzie są klucze (%1); wszystko, co ich potrzebuje, poczeka",
                  QString::fromUtf8(error.what()));
        problem = error;
        return std::make_shared<UnsettledKeychain>(error);
    }
}

} // namespace

std::pair<QString, QString> StationHub::keychainNotice(const KeychainChoiceError& problem,
                                                       const std::filesystem::path& settings,
                                                       const std::filesystem::path& secrets)
{
    const QString settingsFile = QString::fromStdString(settings.string());
    QString mend;
    switch (problem.choice()) {
    case KeychainChoiceError::Choice::lost:
        mend = tx("Plik ustawień był uszkodzony i został odłożony, a pęk kluczy pulpitu nie odpowiada, więc nie "
                  "wiadomo, gdzie są klucze. Uruchom pęk kluczy pulpitu i włącz Plivok ponownie.");
        break;
    case KeychainChoiceError::Choice::unrecorded:
        mend = tx("Nie da się zapisać w %@, gdzie są klucze. Pozwól na zapis do tego pliku i włącz Plivok ponownie.",
                  settingsFile);
        break;
    case KeychainChoiceError::Choice::unknown:
        mend = tx("W %@ wartość „secretStore” nie jest ani „keyring”, ani „file”. Wpisz jedną z nich i włącz Plivok "
                  "ponownie.",
                  settingsFile);
        break;
    case KeychainChoiceError::Choice::unlisted:
        mend = tx("Nie da się przejrzeć folderu z kluczami %@. Pozwól na jego odczyt i włącz Plivok ponownie.",
                  QString::fromStdString(secrets.string()));
        break;
    }
    return {tx("Plivok nie sięga do swoich kluczy"),
            mend + u"\n\n"_s
                + tx("Do tego czasu telefony nie połączą się z tym komputerem, a paczki poczekają na serwerze.")};
}

StationHub::StationHub(Parts parts)
    : settings_(std::make_unique<Settings>(parts.folders.settingsFile())),
      power_(std::make_unique<Power>(std::make_unique<LogindSleep>())),
      keychain_(openKeychain(*settings_, parts.folders, keychainProblem_))
{
    MigrationFacts facts{.bundleIdentifier = parts.bundleIdentifier, .keychainGroup = parts.keychainGroup};
    if (const auto former = FormerDefaults::formerDomain(parts.bundleIdentifier))
        facts.formerSettings = readFormerSettings(formerSettingsFile(parts.folders, *former));
    group_ = migrateSettings(*settings_, *keychain_, facts, parts.clock.now());

    keys_ = std::make_unique<KeychainSecretStore>(keychain_, group_);
    consoleKeys_ = storeForGroupedItems(keychain_, facts, group_);
    // The owner's person, @name and agents live in the shared store, so there always is one; without a
    // key group it is the one without a group.
    shared_ = std::make_unique<KeychainSharedStore>(keychain_, group_.value_or(QString()));
    keyring_ = std::make_unique<KeyringWorker>();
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
        .keyring = keyring_.get(),
    });
    station_->setDesktop(parts.desktop.handlers);
    station_->setLoginStart(parts.desktop.login);
    // The book writes its file on the keyring's queue, the one the Postbox hands its exchanges too.
    agentBook_ = std::make_unique<SharedAgentBook>(*shared_, folders.support(), parts.http, parts.clock, *keyring_);
    postbox_ = std::make_unique<Postbox>(Postbox::Parts{
        .settings = *settings_,
        .secrets = *keys_,
        .shared = *shared_,
        .http = parts.http,
        .clock = parts.clock,
        .support = folders.support(),
        .work = folders.temporary(),
        .macName = macName,
        .power = power_.get(),
        .sanitizer = std::move(parts.sanitizer),
        .agents = agentBook_.get(),
        .keyring = keyring_.get(),
    });
    station_->setRelay(postbox_.get());
    exchange_ = std::make_unique<CardExchange>(CardExchange::Parts{
        .postbox = *postbox_,
        .secrets = *keys_,
        .http = parts.http,
        .clock = parts.clock,
        .ownCards = [station = station_.get()] { return station->confirmedCards(); },
        .nameServer = RelayServer::defaultServer(*settings_),
        .pasteboard = std::move(parts.desktop.pasteboard),
    });
    station_->setCardExchange(exchange_.get());
    capsules_ = std::make_unique<StationCapsules>(StationCapsules::Parts{
        .station = *station_,
        .postbox = *postbox_,
        .clock = parts.clock,
        .power = *power_,
        .support = folders.support(),
        .scratch = folders.temporary(),
    });

    // The Outbox sends to the owner's confirmed devices; an agent whose mailbox it finds gone is recorded
    // where the agent book reads it, so that it is offered no more.
    outboxPostbox_ = std::make_unique<PostboxOutbox>(
        *postbox_, [station = station_.get()] { return station->confirmedCards(); },
        [book = agentBook_.get()](const QString& id, const QString& box, WallTime at) { book->noteGone(id, box, at); });
    outbox_ = std::make_unique<Outbox>(Outbox::Parts{
        .postbox = *outboxPostbox_,
        .clock = parts.clock,
        .under = folders.temporary(),
        .scripts = &scripts_,
        .png = std::move(parts.png),
        .jpeg = std::move(parts.jpeg),
    });
    if (keychainProblem_ && parts.desktop.confirmations) {
        auto [message, detail] = keychainNotice(*keychainProblem_, folders.settingsFile(), folders.secrets());
        parts.desktop.confirmations->tell(std::move(message), std::move(detail));
    }

    // The shipments' texts follow the uploads' progress.
    postboxChanges_ = postbox_->changed.listen([this](Postbox::Field field) {
        if (field == Postbox::Field::uploads)
            outbox_->noteUploadProgress();
    });
}

StationHub::~StationHub()
{
    // The Outbox and the card exchange lean on the Postbox and the Station: they go first. The Station
    // holds the capsules and the Postbox as its relay side; then it goes, then the capsules, which send
    // through the Postbox, and the Postbox last. The rest goes in the reverse of its order in the class:
    // the keyring's thread once its queued jobs have run, then the agent book and the stores they touch.
    postboxChanges_.reset();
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

void StationHub::endWork()
{
    if (outbox_)
        outbox_->stopPacking();
}

void StationHub::open(const QString& link)
{
    station_->open(link);
}

} // namespace plivok
