#pragma once

#include "app/send/OutboxPostbox.h"
#include "app/send/OutboxTargets.h"
#include "app/send/Shipment.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/model/ShareSource.h"
#include "kit/relay/Delivery.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace plivok {

/// The shipments of the Outbox, newest first, and the road of each: files prepared, the parcel handed to
/// the relay on the recipient's first card whose mailbox exists, then followed on the relay while
/// somebody looks. Every change after a wait looks its shipment up again by id, so a shipment removed
/// meanwhile is never brought back and its parcel is withdrawn. Main thread.
class Shipping {
public:
    static constexpr std::size_t keep = 20;
    static constexpr Duration watchEvery = std::chrono::seconds{5};

    /// A JPEG copy of a HEIF photo in a folder, with its name; nothing for any other file.
    using JpegMaker = std::function<Task<std::optional<std::pair<std::filesystem::path, QString>>>(
        std::filesystem::path file, QString name, std::filesystem::path folder)>;

    /// `scratch` holds the JPEG copies while a parcel is made.
    Shipping(OutboxPostbox& postbox, OutboxTargets& targets, Clock& clock, std::filesystem::path scratch,
             JpegMaker jpeg);
    Shipping(const Shipping&) = delete;
    Shipping& operator=(const Shipping&) = delete;

    /// After every change; true when the number of shipments changed.
    std::function<void(bool)> changed;

    [[nodiscard]] const std::vector<Shipment>& list() const { return list_; }
    /// False when the target cannot take it now; nothing then changes.
    bool send(std::vector<Outgoing> files, const SendTarget& to);
    void retry(const Shipment& shipment);
    void remove(const Shipment& shipment);
    void uploadFailed(const QString& share);
    [[nodiscard]] QString phaseText(const Shipment& shipment) const;

    // ---- Watch
    void setVisible(bool visible);
    void watchIfNeeded();
    [[nodiscard]] bool watching() const { return watcher_.running(); }
    [[nodiscard]] std::int64_t watchGeneration() const { return watchGeneration_; }

private:
    void start(Shipment shipment);
    void trim();
    template <class Change>
    void update(const QUuid& id, Change change);
    [[nodiscard]] const Shipment* find(const QUuid& id) const;
    Task<void> ship(Shipment shipment, std::vector<ShareSource> sources, std::vector<DeviceCard> cards,
                    std::optional<RelayAccount> account);
    Task<std::vector<ShareSource>> jpegSources(std::vector<ShareSource> sources, std::filesystem::path folder);
    void withdrawLater(SentParcel parcel);
    Task<void> watch(std::int64_t generation);
    Task<void> refresh();
    void apply(ParcelState state, const QUuid& id);
    [[nodiscard]] bool anyWatched() const;

    OutboxPostbox& postbox_;
    OutboxTargets& targets_;
    Clock& clock_;
    std::filesystem::path scratch_;
    JpegMaker jpeg_;
    std::vector<Shipment> list_;
    bool visible_ = false;
    TaskRef watcher_;
    std::int64_t watchGeneration_ = 0;
    Scope scope_;
};

} // namespace plivok
