#pragma once

#include "base/RawValue.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace plivok {

/// The cards of the first run, in the order the owner meets them.
enum class MacWelcomeStep { hello, home, permissions, pair, flick, paste };

constexpr auto rawValues(MacWelcomeStep)
{
    using enum MacWelcomeStep;
    return std::array<std::pair<MacWelcomeStep, std::string_view>, 6>{{{hello, "hello"},
                                                                       {home, "home"},
                                                                       {permissions, "permissions"},
                                                                       {pair, "pair"},
                                                                       {flick, "flick"},
                                                                       {paste, "paste"}}};
}

/// What decides which first-run cards are still due.
struct MacWelcomeFacts {
    /// The running copy is the installed one.
    bool installed = false;
    bool launchesAtLogin = false;
    /// The permissions step was started, now or in an earlier run.
    bool permissionsAsked = false;
    /// At least one paired phone is confirmed.
    bool paired = false;
    bool received = false;
    /// The first run was finished before.
    bool done = false;

    friend bool operator==(const MacWelcomeFacts&, const MacWelcomeFacts&) = default;
};

/// Which first-run card comes when: pure functions of the facts.
class MacWelcome {
public:
    MacWelcome() = delete;

    /// The card to open with; nothing when the first run is not needed.
    [[nodiscard]] static std::optional<MacWelcomeStep> firstStep(const MacWelcomeFacts& facts);
    /// The card after `after`; nothing when the first run ends there. Steps only move forward.
    [[nodiscard]] static std::optional<MacWelcomeStep> step(MacWelcomeStep after, const MacWelcomeFacts& facts);
    /// How many cards still wait behind `after`, 0 to 3: the deck drawn under the current card.
    [[nodiscard]] static int stepsLeft(MacWelcomeStep after, const MacWelcomeFacts& facts);
};

} // namespace plivok
