#pragma once

#include "kit/link/ReceiveProgress.h"
#include "kit/model/ItemHeader.h"
#include "kit/model/TransferPace.h"

#include <functional>
#include <optional>

namespace plivok {

/// The bookkeeping behind the progress of one connection. Owned by one session; every byte counter
/// saturates instead of wrapping.
class ReceiveTracker {
public:
    /// `clock` gives monotonic seconds for the pace.
    explicit ReceiveTracker(std::function<double()> clock, QUuid transfer = QUuid::createUuid());

    [[nodiscard]] ReceiveProgress snapshot() const;
    /// The snapshot, remembered as announced.
    ReceiveProgress mark();
    /// Starts an item; its progress is to be announced.
    ReceiveProgress begin(const ItemHeader& header);
    /// Bytes of the current item; a progress only when the step moved.
    std::optional<ReceiveProgress> add(std::uint64_t bytes);
    /// Ends the current item; its progress is to be announced.
    ReceiveProgress finishItem();

    [[nodiscard]] const QUuid& transfer() const { return transfer_; }
    [[nodiscard]] bool reported() const { return reported_; }
    [[nodiscard]] int done() const { return done_; }
    [[nodiscard]] std::optional<int> count() const { return count_; }
    [[nodiscard]] std::optional<std::uint64_t> announcedBytes() const { return announcedBytes_; }
    [[nodiscard]] std::uint64_t finishedBytes() const { return finishedBytes_; }
    [[nodiscard]] const std::optional<ItemHeader>& current() const { return current_; }
    [[nodiscard]] int lastStep() const { return lastStep_; }

private:
    QUuid transfer_;
    std::function<double()> clock_;
    TransferPace pace_;
    bool reported_ = false;
    int done_ = 0;
    std::optional<int> count_;
    std::optional<std::uint64_t> announcedBytes_;
    std::uint64_t finishedBytes_ = 0;
    std::optional<ItemHeader> current_;
    bool receiving_ = false;
    std::uint64_t currentBytes_ = 0;
    int lastStep_ = -1;
};

} // namespace plivok
