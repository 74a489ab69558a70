/*
 * Pins down two decisions about dialling as tables of input and expected result: how long to pause
 * before another attempt, and whether a failed transfer may go round by the relay. The functions
 * under test take plain values, so no clock, network or Station is needed.
 */
#include "app/hub/Dialling.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/link/PlivError.h"

#include <gtest/gtest.h>

using namespace plivok;
using namespace std::chrono_literals;

TEST(Dialling, PausesGrowAndThenStay)
{
    // Attempts count from 0 and are held within the table: -1 pauses 4s like 0, and 40 pauses 30s
    // like 3.
    const std::pair<int, Duration> cases[] = {{-1, 4s}, {0, 4s}, {1, 8s}, {2, 15s}, {3, 30s}, {40, 30s}};
    for (const auto& [attempt, pause] : cases)
        EXPECT_EQ(dialPause(attempt), pause) << attempt;
    EXPECT_TRUE(isLocalNetworkDenied(-65570));
    // Neighbouring codes and zero must not match.
    EXPECT_FALSE(isLocalNetworkDenied(-65569));
    EXPECT_FALSE(isLocalNetworkDenied(0));
}

TEST(Dialling, OnlyAnUnreachableLinkGoesRoundByTheRelay)
{
    const DeviceIdentity key{X25519::PrivateKey::generate()};
    // The last three arguments are what the card below lacks, and without them the relay is no way
    // round.
    const DeviceCard receives{key,
                              DeviceKind::mac,
                              u"Biurko",
                              UrlText::parse(u"https://relay.example.test"),
                              QStringLiteral("skrzynka"),
                              QStringLiteral("poczta")};
    const DeviceCard cannot{key, DeviceKind::mac, u"Biurko"};
    // Wraps the error as an exception pointer, the form relayFallbackCard takes.
    const auto failed = [](PlivError::Case which) { return std::make_exception_ptr(PlivError(which)); };
    const std::tuple<const char*, std::exception_ptr, bool, std::optional<DeviceCard>, bool> cases[] = {
        {"timed out", failed(PlivError::Case::timeout), false, receives, true},
        {"no connection", failed(PlivError::Case::connectionFailed), false, receives, true},
        {"asked to skip", failed(PlivError::Case::timeout), true, receives, false},
        {"no card", failed(PlivError::Case::timeout), false, std::nullopt, false},
        {"a card without a mailbox", failed(PlivError::Case::timeout), false, cannot, false},
        {"cancelled", failed(PlivError::Case::cancelled), false, receives, false},
        {"refused", failed(PlivError::Case::rejected), false, receives, false},
        {"the file changed", failed(PlivError::Case::sourceChanged), false, receives, false},
        {"another error", std::make_exception_ptr(std::runtime_error("dysk")), false, receives, false},
    };
    // Every condition must hold at once: a timeout or failed connection, no request to skip, and a
    // card with a mailbox. The other rows each break one of them, and the last shows that an error
    // of a foreign type gives no card instead of escaping.
    for (const auto& [what, error, skip, card, goesRound] : cases)
        EXPECT_EQ(relayFallbackCard(error, skip, card).has_value(), goesRound) << what;
}
