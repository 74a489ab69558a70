#pragma once

#include "app/hub/StationPorts.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/identity/ParcelFrom.h"
#include "kit/parcels/ReceivedParcel.h"
#include "kit/people/DeliveredShares.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace plivok {

class Settings;

/// Why the relay side did not take a parcel; the parcel stays on the relay and comes again.
class PostboxError : public std::runtime_error {
public:
    enum class Case {
        stillPlacing, ///< the same share is being placed right now
        senderGone,   ///< nobody this computer knows has the sender's key any more
        noPlace,      ///< nothing takes parcels: the Station is not there
    };
    explicit PostboxError(Case which);
    [[nodiscard]] Case which() const { return which_; }

private:
    Case which_;
};

/// Hands each finished parcel to the placing step once: a share already placed is taken without placing
/// it again, also after a restart, and one being placed is refused until that ends. A placing that the
/// program did not live to finish is remembered, so that the next one of the same share lands only what
/// is still missing. Main thread.
class ParcelIntake {
public:
    static constexpr auto settingsKey = u"deliveredShares";
    /// Shares whose placing began and has not been seen to end: share hash to seconds since 1970.
    static constexpr auto placingKey = u"placingShares";

    /// Names the sender of a key, or nothing for a stranger.
    using LookUp = std::function<std::optional<ParcelFrom>(const QByteArray& key)>;

    /// Reads what was delivered before; an absent or unreadable record starts empty.
    ParcelIntake(Settings& settings, Clock& clock, LookUp lookUp);

    /// The placing step; until one is set every parcel is refused, so that it stays on the relay.
    RelaySide::Place place;

    /// Throws PostboxError, or what the placing step throws.
    Task<void> deliver(ReceivedParcel parcel);

    /// The words that name where a parcel came from.
    [[nodiscard]] static QString label(const ParcelFrom& from);

    [[nodiscard]] const DeliveredShares& delivered() const { return delivered_; }
    [[nodiscard]] bool isPlacing(const QString& share) const { return placing_.contains(share); }
    /// When a placing of the share began that has not been seen to end.
    [[nodiscard]] std::optional<WallTime> begun(const QString& share) const;

private:
    void remember(const QString& share);
    void saveBegun();

    Settings& settings_;
    Clock& clock_;
    LookUp lookUp_;
    DeliveredShares delivered_;
    QSet<QString> placing_;
    std::map<QString, std::int64_t> begun_;
};

} // namespace plivok
