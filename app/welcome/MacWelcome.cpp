#include "app/welcome/MacWelcome.h"

#include <algorithm>

namespace plivok {

namespace {

bool fresh(const MacWelcomeFacts& facts)
{
    return !facts.paired && !facts.received && !facts.done;
}

// Whether `candidate` still has something to do once the steps before it are over.
bool due(MacWelcomeStep candidate, const MacWelcomeFacts& facts)
{
    switch (candidate) {
    case MacWelcomeStep::hello:
        return false;
    case MacWelcomeStep::home:
        return !facts.launchesAtLogin;
    case MacWelcomeStep::permissions:
        return !facts.permissionsAsked;
    case MacWelcomeStep::pair:
        return !facts.paired;
    case MacWelcomeStep::flick:
        return facts.paired && !facts.received;
    case MacWelcomeStep::paste:
        return facts.paired && facts.received;
    }
    return false;
}

// After the installer's card, the first of the three setup cards that is not done yet.
MacWelcomeStep firstSetupStep(const MacWelcomeFacts& facts)
{
    if (!facts.launchesAtLogin)
        return MacWelcomeStep::home;
    return facts.permissionsAsked ? MacWelcomeStep::pair : MacWelcomeStep::permissions;
}

} // namespace

std::optional<MacWelcomeStep> MacWelcome::firstStep(const MacWelcomeFacts& facts)
{
    if (!facts.installed)
        return MacWelcomeStep::hello;
    if (!fresh(facts))
        return std::nullopt;
    return firstSetupStep(facts);
}

std::optional<MacWelcomeStep> MacWelcome::step(MacWelcomeStep after, const MacWelcomeFacts& facts)
{
    if (after == MacWelcomeStep::hello)
        return fresh(facts) ? std::optional{firstSetupStep(facts)} : std::nullopt;
    for (const auto candidate : allCases<MacWelcomeStep>())
        if (candidate > after && due(candidate, facts))
            return candidate;
    return std::nullopt;
}

int MacWelcome::stepsLeft(MacWelcomeStep after, const MacWelcomeFacts& facts)
{
    // The flick card still waits while nothing arrived, even before a phone is paired.
    const auto counts = [&](MacWelcomeStep candidate) {
        if (candidate == MacWelcomeStep::flick)
            return !facts.received;
        return candidate != MacWelcomeStep::paste && due(candidate, facts);
    };
    int left = 0;
    for (const auto candidate : allCases<MacWelcomeStep>())
        if (candidate > after && counts(candidate))
            ++left;
    return std::min(left, 3);
}

} // namespace plivok
