/*
 * Keeps the running picture of one arriving parcel from two feeds: relay status reports for the
 * upload and byte counts for the download. Each feed updates the totals and its own pace, and
 * snapshot() turns them into the time left and the share of the progress given to uploading. One
 * lock guards all three.
 */
#include "kit/parcels/ParcelWatch.h"

#include "kit/parcels/ArrivalKind.h"
#include "kit/relay/RelayCrypto.h"

#include <algorithm>
#include <numeric>

namespace plivok {

namespace {

std::int64_t bounded(std::int64_t size)
{
    return std::clamp<std::int64_t>(size, 0, ParcelWatch::sizeCeiling);
}

std::int64_t sum(const std::vector<std::int64_t>& values)
{
    return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

std::optional<double> usable(const TransferPace& pace)
{
    // Leaves out rates that must not be divided by or relied on: none yet, zero, or stalled.
    if (const auto rate = pace.smoothed(); rate && *rate > 0 && !pace.stalled())
        return rate;
    return std::nullopt;
}

} // namespace

ParcelWatch::ParcelWatch(QString id, QByteArray from, const ShareMeta& meta, bool viaLink,
                         std::optional<double> downloadRate, std::function<double()> clock)
    : clock_(std::move(clock)), downloadRate_(downloadRate && *downloadRate > 0 ? downloadRate : std::nullopt)
{
    for (const ShareMeta::Item& item : meta.items) {
        const std::int64_t plain = bounded(item.size);
        sizes_.push_back(RelayCrypto::sealedSize(plain));
        fetched_.push_back(0);
        parcel_.items.push_back({item.name, ArrivalKind::of(item.kind, plain), plain});
    }
    parcel_.id = std::move(id);
    parcel_.from = std::move(from);
    parcel_.total = sum(sizes_);
    parcel_.uploadShare = 0.5;
    parcel_.viaLink = viaLink;
    if (viaLink)
        parcel_.signature = meta.signature;
}

void ParcelWatch::noteStatus(const ShareStatus& status)
{
    const std::scoped_lock guard(lock_);
    std::int64_t uploaded = 0;
    if (status.objects.size() >= 2) {
        // Object 0 is the description and has no entry in sizes_, hence the shift by one. Received
        // bytes are capped per object: 120 of 100 count as 100, so uploaded never passes total.
        const std::size_t pairs = std::min(sizes_.size(), status.objects.size() - 1);
        for (std::size_t n = 0; n < pairs; ++n) {
            const ShareStatus::Object& object = status.objects[n + 1];
            if (object.size && *object.size >= 0)
                sizes_[n] = bounded(*object.size);
            uploaded += std::min(std::max<std::int64_t>(object.received, 0), sizes_[n]);
        }
    }
    parcel_.total = sum(sizes_);
    parcel_.uploaded = uploaded;
    if (uploaded < parcel_.total)
        sawUpload_ = true;
    up_.add(uploaded, clock_());
}

void ParcelWatch::noteFetched(std::int64_t object, std::int64_t bytes)
{
    const std::scoped_lock guard(lock_);
    if (object < 1 || object > std::int64_t(fetched_.size()))
        return;
    // The value is the object's count so far, not an increment, so a repeated report overwrites
    // the old one.
    fetched_[std::size_t(object - 1)] = bounded(bytes);
    parcel_.uploaded = parcel_.total;
    parcel_.downloaded = sum(fetched_);
    down_.add(parcel_.downloaded, clock_());
}

IncomingParcel ParcelWatch::snapshot() const
{
    const std::scoped_lock guard(lock_);
    IncomingParcel copy = parcel_;
    const std::int64_t upLeft = copy.total - copy.uploaded;
    const std::int64_t downLeft = std::max<std::int64_t>(copy.total - copy.downloaded, 0);
    const std::optional<double> upRate = usable(up_);
    std::optional<double> downRate = usable(down_);
    if (!downRate)
        downRate = downloadRate_;
    if (!downRate && upRate)
        downRate = 4 * *upRate;
    if (upLeft <= 0) {
        if (!sawUpload_)
            share_ = 0;
        if (downRate)
            copy.secondsLeft = double(downLeft) / *downRate;
    } else if (upRate && downRate) {
        // Upload's part of the time if the same bytes go up and down: rates of 10 up and 40 down
        // give 40 / 50 = 0.8. With 100 bytes left to upload and 200 to download, 10 + 5 = 15
        // seconds remain.
        share_ = *downRate / (*upRate + *downRate);
        copy.secondsLeft = double(upLeft) / *upRate + double(downLeft) / *downRate;
    }
    // share_ outlives the call, so without usable rates the last share is kept.
    copy.uploadShare = share_;
    return copy;
}

} // namespace plivok
