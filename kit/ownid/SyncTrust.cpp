/*
 * Decides whose data a set of device cards came with, then which of them to keep. Cards are first
 * reduced to one per key, then the account is tested by the person it states and by the cards of
 * its own device. If that test passes, the reduced list goes out whole; otherwise each card has to
 * earn its place.
 */
#include "kit/ownid/SyncTrust.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace plivok {

namespace {

std::optional<Key32> provenKey(const DeviceCard& card, std::int64_t now, std::span<const QByteArray> nameKeys)
{
    const auto proven = card.provenPerson(nameKeys, WallTime{std::chrono::seconds{now}});
    if (!proven)
        return std::nullopt;
    return proven->person;
}

} // namespace

SyncTrust::Decision SyncTrust::decide(std::span<const DeviceCard> cards, const Key32& device,
                                      const std::optional<Key32>& accountDevice,
                                      const std::optional<Key32>& accountPerson, const std::optional<Key32>& person,
                                      std::span<const Key32> known, std::int64_t now,
                                      std::span<const QByteArray> nameKeys)
{
    std::vector<DeviceCard> candidates;
    std::set<Key32> seen;
    for (const auto& card : cards) {
        // The insert is what drops repeats: it fails for a key already seen, so the first card
        // wins.
        if (card.pub == device || !seen.insert(card.pub).second)
            continue;
        candidates.push_back(card);
    }

    // An absent `person` also counts as a mismatch when the account states one.
    bool mismatch = accountPerson && accountPerson != person;
    bool disproved = false;
    if (accountDevice) {
        // Runs over `cards`, not `candidates`, so a repeated card of the account's device is
        // tested too.
        for (const auto& card : cards) {
            if (card.pub != *accountDevice || !card.who)
                continue;
            const auto proven = provenKey(card, now, nameKeys);
            if (!proven || !person || *proven != *person) {
                disproved = true;
                break;
            }
            // The proof outweighs the person the account states.
            mismatch = false;
        }
    }
    if (!disproved && !mismatch)
        return {std::move(candidates), true, false};

    std::vector<DeviceCard> kept;
    for (auto& card : candidates) {
        // The check of `person` matters: without it a failed proof and an absent person, both
        // empty, would compare equal.
        const bool trusted = (accountDevice && card.pub == *accountDevice)
                             || std::ranges::find(known, card.pub) != known.end()
                             || (person && provenKey(card, now, nameKeys) == person);
        if (trusted)
            kept.push_back(std::move(card));
    }
    return {std::move(kept), false, true};
}

} // namespace plivok
