#include "app/welcome/MacWelcome.h"

#include <gtest/gtest.h>

using namespace plivok;
using enum MacWelcomeStep;

namespace {

// Facts by letters, so that a row of a table reads at a glance: i installed, l launches at login,
// a permissions asked, p paired, r received, d done.
MacWelcomeFacts facts(std::string_view letters)
{
    const auto has = [&](char letter) { return letters.find(letter) != std::string_view::npos; };
    return {has('i'), has('l'), has('a'), has('p'), has('r'), has('d')};
}

} // namespace

TEST(MacWelcome, FirstStepOpensWithTheFirstCardStillDue)
{
    const std::pair<std::string_view, std::optional<MacWelcomeStep>> cases[] = {
        {"i", home},          {"il", permissions},  {"ila", pair},        {"ia", home},
        {"ip", std::nullopt}, {"ir", std::nullopt}, {"id", std::nullopt}, {"ilap", std::nullopt},
        {"", hello},          {"lapr", hello},      {"d", hello},
    };
    for (const auto& [letters, first] : cases)
        EXPECT_EQ(MacWelcome::firstStep(facts(letters)), first) << letters;
}

TEST(MacWelcome, StepAfterWalksForwardToTheNextUnmetStep)
{
    const std::tuple<MacWelcomeStep, std::string_view, std::optional<MacWelcomeStep>> cases[] = {
        // After the installer's card an update of a paired installation needs nothing more.
        {hello, "p", std::nullopt},
        {hello, "", home},
        {hello, "l", permissions},
        {hello, "la", pair},
        {hello, "d", std::nullopt},
        // The owner declined the start at login: the walk goes on all the same.
        {home, "i", permissions},
        {home, "ia", pair},
        {home, "iap", flick},
        {permissions, "ia", pair},
        {permissions, "iapr", paste},
        {pair, "ip", flick},
        {pair, "ipr", paste},
        {pair, "i", std::nullopt},
        {flick, "ip", std::nullopt},
        {flick, "ipr", paste},
        {paste, "ipr", std::nullopt},
        // Being done does not stop a flow already under way.
        {home, "id", permissions},
    };
    for (const auto& [after, letters, next] : cases)
        EXPECT_EQ(MacWelcome::step(after, facts(letters)), next) << rawValue(after) << " " << letters;
}

TEST(MacWelcome, StepsLeftCountsTheCardsBehindTheCurrentOne)
{
    const std::tuple<MacWelcomeStep, std::string_view, int> cases[] = {
        {home, "i", 3},  {hello, "i", 3}, {permissions, "i", 2}, {pair, "i", 1},         {pair, "ir", 0},
        {flick, "i", 0}, {paste, "i", 0}, {home, "ilap", 1},     {permissions, "ip", 1}, {home, "ir", 2},
    };
    for (const auto& [after, letters, left] : cases)
        EXPECT_EQ(MacWelcome::stepsLeft(after, facts(letters)), left) << rawValue(after) << " " << letters;
}

TEST(MacWelcome, StepsHaveTheirRawValues)
{
    EXPECT_EQ(fromRawValue<MacWelcomeStep>("permissions"), permissions);
    EXPECT_EQ(fromRawValue<MacWelcomeStep>("Paste"), std::nullopt);
    EXPECT_EQ(rawValue(flick), "flick");
}
