/*
 * Turns fuzz input into device and person cards and aborts when an accepted device card does not
 * survive being written and read back. cardLink tries the same bytes as a link, as pasted text and
 * as JSON, one after another, so one input can reach several readers. personCard compares nothing:
 * it only shows up crashes and exceptions other than JsonError.
 */
#include "tests/fuzz/identity/IdentityFuzzing.h"

#include "base/Json.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceCardError.h"
#include "kit/identity/SignedPersonCard.h"

#include <chrono>
#include <cstdlib>

namespace plivok::fuzz {

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// Read back under the same rule about local servers as the card was read with.
void roundTrip(const DeviceCard& card, bool localServers = false)
{
    const auto again = DeviceCard::fromUrl(*UrlText::parse(card.url()), localServers);
    require(again.has_value());
    DeviceCard expected = card;
    // A link must read back without seed and proof, even when the card held them, so the
    // comparison expects both empty.
    expected.seed.reset();
    expected.proof.reset();
    require(*again == expected);
}

} // namespace

void cardLink(QByteArrayView input)
{
    const QString text = QString::fromUtf8(input);
    if (const auto url = UrlText::parse(text))
        if (const auto card = DeviceCard::fromUrl(*url, true))
            roundTrip(*card, true);
    if (const auto card = DeviceCard::fromPasted(text))
        roundTrip(*card);
    // DeviceCardError is an ordinary refusal; any other exception escapes and ends the run.
    try {
        const DeviceCard card = DeviceCard::fromJson(input);
        require(DeviceCard::fromJson(card.canonicalJSON()) == card);
        (void)card.provenPerson({}, std::chrono::system_clock::time_point{});
    } catch (const DeviceCardError&) {
    }
}

void personCard(QByteArrayView input)
{
    try {
        const auto signedCard = Json::decode<SignedPersonCard>(input);
        (void)signedCard.verified();
    } catch (const JsonError&) {
    }
    const QByteArray sig(64, 1);
    (void)SignedPersonCard::verify(input, sig);
    try {
        Who who = Json::decode<Who>(input);
        DeviceCard card{Key32{}, DeviceKind::mac, u"Mac"};
        (void)card.withWho(std::move(who)).provenPerson({}, std::chrono::system_clock::time_point{});
    } catch (const JsonError&) {
    }
}

} // namespace plivok::fuzz
