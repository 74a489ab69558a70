/*
 * Keeps the list of browsers claiming a share in step with the relay's latest list and the owner's
 * answers. Each update prunes first, then expires waiting rows and appends new claims; answer and
 * reopen move a row between waiting and answered. `answered` outlives the rows, so an answered
 * claim does not return once its row is gone.
 */
#include "kit/shares/ClaimRows.h"

#include <algorithm>

namespace plivok {

void ClaimRows::prune(UnixTime now)
{
    auto keep = rows.end();
    while (keep != rows.begin()) {
        const Row& row = *(keep - 1);
        // Stops at the first row that must stay, so a closed row above a waiting one remains and
        // no row moves up.
        if (row.isWaiting() || !row.closedAt || now.seconds - row.closedAt->seconds < linger)
            break;
        --keep;
    }
    rows.erase(keep, rows.end());
}

bool ClaimRows::update(const std::vector<PendingClaim>& fresh, UnixTime now)
{
    prune(now);
    std::set<QString> listed;
    for (const PendingClaim& claim : fresh)
        listed.insert(claim.id);
    std::set<QString> shown;
    for (Row& row : rows) {
        shown.insert(row.claim.id);
        if (row.isWaiting() && !listed.contains(row.claim.id)) {
            row.state = State::expired;
            row.closedAt = now;
        }
    }
    bool added = false;
    for (const PendingClaim& claim : fresh) {
        // Ids already on show are skipped too, which also covers a claim listed twice in `fresh`.
        if (shown.contains(claim.id) || answered.contains(claim.id))
            continue;
        shown.insert(claim.id);
        rows.push_back({claim, State::waiting, std::nullopt});
        added = true;
    }
    return added;
}

std::optional<PendingClaim> ClaimRows::answer(const QString& id, UnixTime now, double delay)
{
    const auto row = std::ranges::find_if(rows, [&](const Row& r) { return r.claim.id == id; });
    if (row == rows.end() || !row->isWaiting())
        return std::nullopt;
    if (!answered.insert(id).second)
        return std::nullopt;
    row->state = State::answered;
    // The time may lie ahead: answered at 10 with a delay of 2, the row closes at 12 and can leave
    // from 13 on.
    row->closedAt = UnixTime{now.seconds + std::max(delay, 0.0)};
    return row->claim;
}

void ClaimRows::reopen(const QString& id)
{
    // Done even when the row is gone, so the next update can list the claim again.
    answered.erase(id);
    const auto row = std::ranges::find_if(rows, [&](const Row& r) { return r.claim.id == id; });
    if (row != rows.end() && row->state == State::answered) {
        row->state = State::waiting;
        row->closedAt.reset();
    }
}

std::optional<UnixTime> ClaimRows::nextPruneDate() const
{
    if (rows.empty() || rows.back().isWaiting() || !rows.back().closedAt)
        return std::nullopt;
    return UnixTime{rows.back().closedAt->seconds + linger};
}

} // namespace plivok
