#pragma once

#include "base/UnixTime.h"
#include "kit/relay/PendingClaim.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace plivok {

/// The browsers that claim one share, as rows the owner answers. Rows keep the order in which their
/// claims first came and the claim as first listed; closed rows leave from the end of the list a second
/// after they close. A plain value: it makes no request and reads no clock.
struct ClaimRows {
    enum class State { waiting, answered, expired };

    struct Row {
        PendingClaim claim;
        State state = State::waiting;
        /// Set exactly while the row is not waiting.
        std::optional<UnixTime> closedAt;

        [[nodiscard]] bool isWaiting() const { return state == State::waiting; }
        friend bool operator==(const Row&, const Row&) = default;
    };

    static constexpr double linger = 1;

    std::vector<Row> rows;
    /// Claims the owner answered; they are never shown again while they are here.
    std::set<QString> answered;

    /// Prunes, expires the waiting rows the relay no longer lists, and appends new claims. True when a
    /// row was added.
    bool update(const std::vector<PendingClaim>& fresh, UnixTime now);
    /// Closes a waiting row as answered at `now` + `delay` (a negative delay counts as none) and gives
    /// its claim; nothing for a row that is not there or not waiting, or a claim already answered.
    std::optional<PendingClaim> answer(const QString& id, UnixTime now, double delay);
    /// Takes an answer back: the claim may be answered again.
    void reopen(const QString& id);
    /// When the next update can remove the last row; nothing while it waits.
    [[nodiscard]] std::optional<UnixTime> nextPruneDate() const;

    friend bool operator==(const ClaimRows&, const ClaimRows&) = default;

private:
    void prune(UnixTime now);
};

} // namespace plivok
