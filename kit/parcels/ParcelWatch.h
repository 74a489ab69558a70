#pragma once

#include "kit/model/TransferPace.h"
#include "kit/parcels/IncomingParcel.h"
#include "kit/relay/ShareMeta.h"
#include "kit/relay/ShareReplies.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace plivok {

/// Turns the relay's upload reports and this device's download counts into one IncomingParcel with rates,
/// the upload's share of the bar and the seconds left. The download and the reporter call it from
/// different threads; each call holds the lock for its whole run, so a snapshot never sees half a report.
class ParcelWatch {
public:
    /// A size reported or declared above this counts as this, so that no sum can overflow.
    static constexpr std::int64_t sizeCeiling = std::int64_t{1} << 48;

    /// `clock` gives monotonic seconds.
    ParcelWatch(QString id, QByteArray from, const ShareMeta& meta, bool viaLink, std::optional<double> downloadRate,
                std::function<double()> clock);

    void noteStatus(const ShareStatus& status);
    /// `object` counts from 1, for item 0.
    void noteFetched(std::int64_t object, std::int64_t bytes);
    [[nodiscard]] IncomingParcel snapshot() const;

private:
    mutable std::mutex lock_;
    std::function<double()> clock_;
    IncomingParcel parcel_;
    std::vector<std::int64_t> sizes_;
    std::vector<std::int64_t> fetched_;
    TransferPace up_;
    TransferPace down_;
    std::optional<double> downloadRate_;
    mutable double share_ = 0.8;
    bool sawUpload_ = false;
};

} // namespace plivok
