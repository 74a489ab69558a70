#pragma once

#include "base/Clock.h"
#include "base/Listeners.h"
#include "base/Log.h"
#include "kit/exchange/FirstSeenOrder.h"
#include "kit/exchange/FoundCircles.h"
#include "kit/exchange/NearbyService.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/KeyBytes.h"
#include "kit/people/People.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace plivok {

/// Exchanging cards with people in the same room: while a card is shown it is advertised on the local
/// network in a TXT record, and the cards that the devices around advertise are listed. No connection
/// is ever made. A failure of the advertisement or of the browsing restarts both two seconds later.
/// Main thread.
class Nearby {
public:
    static constexpr auto serviceType = "_plivcard._tcp";
    static constexpr Duration restartDelay = std::chrono::seconds{2};

    /// `clock` must outlive this. Nothing starts here.
    explicit Nearby(Clock& clock);
    ~Nearby();
    Nearby(const Nearby&) = delete;
    Nearby& operator=(const Nearby&) = delete;

    /// Heard after every real change of `cards`.
    Listeners<> changed;

    /// The cards found nearby, in the order they were first seen; never this device's own.
    [[nodiscard]] const std::vector<DeviceCard>& cards() const { return cards_; }
    [[nodiscard]] const std::optional<DeviceCard>& shown() const { return shown_; }
    /// "plivok-" and 8 hexadecimal digits, fixed for the life of the object.
    [[nodiscard]] const QString& serviceName() const { return serviceName_; }

    /// Advertises `card` and browses; nothing stops both. Showing another card only changes the record.
    void show(std::optional<DeviceCard> card);

    /// The found cards as the people list sees them, in the order of `found`: the owner's own devices
    /// and cards that cannot be placed are left out, and a person with several cards is listed once,
    /// under the first.
    [[nodiscard]] static std::vector<FoundPerson> people(const std::vector<DeviceCard>& found,
                                                         const std::optional<Key32>& ownDevice,
                                                         const std::optional<Key32>& ownPerson,
                                                         std::span<const DeviceCard> ownCards, WallTime now,
                                                         std::span<const QByteArray> trustedKeys, const People& list);

private:
    void update();
    void stop();
    void failed(const char* what, const QString& problem);
    void setCards(std::vector<DeviceCard> cards);

    Clock& clock_;
    QString serviceName_;
    std::vector<DeviceCard> cards_;
    std::optional<DeviceCard> shown_;
    NearbyService service_;
    FirstSeenOrder<Key32> order_;
    std::optional<Timer> restart_;
    Log log_{"obok"};
    /// What deferred calls hold: empty once this object is gone.
    std::shared_ptr<Nearby*> self_;
};

} // namespace plivok
