#include "app/shell/StationHub.h"

#include "base/Log.h"
#include "platform/Keychain.h"
#include "platform/KeychainSecretStore.h"
#include "platform/KeychainSharedStore.h"
#include "platform/Power.h"
#include "platform/Settings.h"

#include <QSysInfo>

namespace plivok {

namespace {
const Log log{"start"};
}

StationHub::StationHub(const Folders& folders, Clock& clock, Clock& linkClock, Desktop desktop)
    : settings_(std::make_unique<Settings>(folders.settingsFile())),
      keychain_(Keychain::forInstallation(*settings_, folders)),
      keys_(std::make_unique<KeychainSecretStore>(keychain_, std::nullopt)),
      shared_(std::make_unique<KeychainSharedStore>(keychain_, QString::fromLatin1(sharedGroup)))
{
    station_ = std::make_unique<Station>(Station::Parts{
        .settings = *settings_,
        .keys = *keys_,
        .shared = *shared_,
        .clock = clock,
        .linkClock = linkClock,
        .folders = {.downloads = folders.downloads(), .support = folders.support(), .work = folders.temporary()},
        .macName = QSysInfo::machineHostName(),
        .hasBattery = Power::hasInternalBattery(),
        .advertise = true,
        .loopbackOnly = false,
        .clipboard = desktop.clipboard,
        .confirmations = desktop.confirmations,
        .revealer = desktop.revealer,
    });
}

StationHub::~StationHub() = default;

void StationHub::startStation(bool restart)
{
    station_->start(restart);
}

void StationHub::startPostbox()
{
    // The relay side joins the Station once it is built; until then there is nothing to start.
}

void StationHub::open(const QString&)
{
    log.info("link otwarty, ale jeszcze go nie obsługuję");
}

} // namespace plivok
