#pragma once

#include "app/hub/DeviceBook.h"
#include "app/hub/PairedDevice.h"
#include "base/Clock.h"

#include <functional>
#include <optional>
#include <vector>

namespace plivok {

/// The paired devices as the Station holds them, with the one being paired now. Every change is saved
/// before it counts: a confirmation, a new entry or a remembered card that the device book could not
/// write is not made, and the call says so. A removal (of an entry, of a confirmation, of stale entries)
/// stands at once, since the owner or the rules have cut that device off; one that could not be written
/// is said to have failed and is written again with every later change and every minute until it
/// holds, so that no start brings the device back. Main thread.
class PairedDevices {
public:
    static constexpr auto retryEvery = std::chrono::minutes{1};

    PairedDevices(DeviceBook& book, Clock& clock) : book_(book), clock_(clock) {}

    void load(bool legacyConfirmed) { list_ = book_.load(legacyConfirmed); }

    [[nodiscard]] const std::vector<PairedDevice>& list() const { return list_; }
    [[nodiscard]] const std::optional<PairedDevice>& pending() const { return pending_; }
    [[nodiscard]] DeviceBook& book() const { return book_; }
    /// A removal is in memory only, waiting for its save to hold.
    [[nodiscard]] bool unsaved() const { return unsaved_; }

    [[nodiscard]] const PairedDevice* find(QStringView id) const;
    [[nodiscard]] std::vector<PairedDevice> confirmed() const;
    [[nodiscard]] std::vector<DeviceCard> confirmedCards() const;

    /// Unconfirmed entries that are no longer wanted: past their time, or made by a code that is no
    /// longer the one shown (an invited entry lives its whole ten minutes).
    [[nodiscard]] bool isStale(const PairedDevice& device, WallTime now) const;
    /// Removes stale entries from the list and gives their ids; their keys are the caller's to remove.
    std::vector<QString> pruneStale(WallTime now);

    // Each gives false when the change could not be saved; see the class for what then holds.
    bool append(PairedDevice device);
    void setPending(std::optional<PairedDevice> device);
    /// Confirms the entry under the name and model it reported.
    bool confirm(QStringView id, const QString& name, const QString& model);
    /// The entry remembers the card; any other entry holding a card with the same key loses it.
    bool remember(const DeviceCard& card, QStringView id);
    /// The legacy entry after its key was replaced: unconfirmed "iPhone" without a card.
    bool reset(QStringView id);
    bool remove(QStringView id);

    /// Called after every change of the list or the pending entry.
    std::function<void()> changed;

private:
    /// Saves `next` and takes it; false, with the list unchanged, when it could not be saved.
    bool take(std::vector<PairedDevice> next);
    /// Takes `next` whether or not it could be saved, and keeps trying until it is.
    bool takeRemoval(std::vector<PairedDevice> next);
    void announce();

    DeviceBook& book_;
    Clock& clock_;
    std::vector<PairedDevice> list_;
    std::optional<PairedDevice> pending_;
    bool unsaved_ = false;
    Timer retry_;
};

} // namespace plivok
