/*
 * Decides what a dialling side does between attempts: how long to wait, whether the system is what
 * stands in the way, and whether a failed local send may go by the relay. Nothing is remembered
 * between calls, so the caller counts the attempts.
 */
#include "app/hub/Dialling.h"

#include "kit/link/PlivError.h"

#include <algorithm>
#include <array>

namespace plivok {

namespace {

// The discovery library's "policy denied" code.
constexpr std::int32_t policyDenied = -65570;

} // namespace

Duration dialPause(int attempt)
{
    constexpr std::array<std::chrono::seconds, 4> pauses = {std::chrono::seconds{4}, std::chrono::seconds{8},
                                                            std::chrono::seconds{15}, std::chrono::seconds{30}};
    // Attempts count from 0, and the clamp keeps the index in range: -1 and 0 give 4 s, 2 gives 15
    // s, 9 gives 30 s.
    return pauses[std::size_t(std::clamp(attempt, 0, int(pauses.size()) - 1))];
}

bool isLocalNetworkDenied(std::int32_t discoveryError)
{
    return discoveryError == policyDenied;
}

std::optional<DeviceCard> relayFallbackCard(const std::exception_ptr& error, bool skip,
                                            const std::optional<DeviceCard>& card)
{
    // The test of `error` must precede the rethrow below, which is undefined for a null pointer.
    if (skip || !card || !card->canReceive() || !error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const PlivError& failure) {
        if (failure.which() == PlivError::Case::timeout || failure.which() == PlivError::Case::connectionFailed)
            return card;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace plivok
