#pragma once

#include "app/hub/DeviceBook.h"
#include "app/hub/PairedDevice.h"

#include <functional>
#include <optional>
#include <vector>

namespace plivok {

/// The paired devices as the Station holds them, with the one being paired now, saved after every
/// change. Main thread.
class PairedDevices {
public:
    explicit PairedDevices(DeviceBook& book) : book_(book) {}

    void load(bool legacyConfirmed) { list_ = book_.load(legacyConfirmed); }

    [[nodiscard]] const std::vector<PairedDevice>& list() const { return list_; }
    [[nodiscard]] const std::optional<PairedDevice>& pending() const { return pending_; }
    [[nodiscard]] DeviceBook& book() const { return book_; }

    [[nodiscard]] const PairedDevice* find(QStringView id) const;
    [[nodiscard]] std::vector<PairedDevice> confirmed() const;
    [[nodiscard]] std::vector<DeviceCard> confirmedCards() const;

    /// Unconfirmed entries that are no longer wanted: past their time, or made by a code that is no
    /// longer the one shown (an invited entry lives its whole ten minutes).
    [[nodiscard]] bool isStale(const PairedDevice& device, WallTime now) const;
    /// Removes stale entries from the list and gives their ids; their keys are the caller's to remove.
    std::vector<QString> pruneStale(WallTime now);

    void append(PairedDevice device);
    void setPending(std::optional<PairedDevice> device);
    /// Confirms the entry under the name and model it reported.
    void confirm(QStringView id, const QString& name, const QString& model);
    /// The entry remembers the card; any other entry holding a card with the same key loses it.
    void remember(const DeviceCard& card, QStringView id);
    /// The legacy entry after its key was replaced: unconfirmed "iPhone" without a card.
    void reset(QStringView id);
    void remove(QStringView id);

    /// Called after every change of the list or the pending entry.
    std::function<void()> changed;

private:
    void save();

    DeviceBook& book_;
    std::vector<PairedDevice> list_;
    std::optional<PairedDevice> pending_;
};

} // namespace plivok
