#include "app/menu/StationMenu.h"

#include "app/hub/Station.h"

namespace plivok {

StationMenu::StationMenu(Station& station, Clipboard& clipboard, std::function<bool()> receiving)
    : station_(station), clipboard_(clipboard), receiving_(std::move(receiving))
{
    changes_ = station.changed.listen([this] { tell(); });
    incoming_ = station.onIncomingChange.listen([this](const std::optional<IncomingNow>&) { tell(); });
}

void StationMenu::tell() const
{
    if (changed)
        changed();
}

std::vector<Arrival> StationMenu::inbox() const
{
    return station_.inbox();
}

bool StationMenu::hasReceived() const
{
    return station_.hasReceived();
}

std::optional<QString> StationMenu::failure() const
{
    if (station_.status() != Station::Status::failed)
        return std::nullopt;
    return station_.statusText();
}

std::optional<IncomingNow> StationMenu::incoming() const
{
    return station_.incoming();
}

std::vector<PairedDevice> StationMenu::pairedDevices() const
{
    return station_.confirmedDevices();
}

std::optional<PairedDevice> StationMenu::pendingDevice() const
{
    return station_.pendingDevice();
}

std::optional<PairingLink> StationMenu::legacyPairingLink()
{
    return station_.legacyPairingLink();
}

std::optional<PairingLink> StationMenu::pairingLink(const PairedDevice& device) const
{
    return station_.pairingLink(device);
}

bool StationMenu::copiesOnArrival() const
{
    return station_.copiesOnArrival();
}

bool StationMenu::receiving() const
{
    return receiving_ && receiving_();
}

void StationMenu::retry()
{
    station_.start(false);
}

void StationMenu::setCopiesOnArrival(bool copies)
{
    station_.setCopiesOnArrival(copies);
}

void StationMenu::copy(const Arrival& arrival)
{
    clipboard_.write(std::span(&arrival, 1));
}

void StationMenu::forget(const QUuid& id)
{
    station_.forgetArrival(id);
}

void StationMenu::copyLink(const PairingLink& link)
{
    station_.copyLink(link);
}

void StationMenu::beginPairing()
{
    station_.beginPairing();
}

void StationMenu::cancelPendingDevice()
{
    station_.cancelPendingDevice();
}

Task<bool> StationMenu::unpair(PairedDevice device)
{
    return station_.unpair(std::move(device));
}

Task<bool> StationMenu::renewLegacyCode()
{
    return station_.renewLegacyCode();
}

} // namespace plivok
