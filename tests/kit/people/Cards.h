/*
 * Makes deterministic dates, mailboxes and device keys, and real signatures over them, so that
 * tests can predict what an entry will hold. A device card starts bare; Someone then adds either a
 * short proof or a full one built on a signed person card. Handles are signed by one shared
 * directory identity, whose public key tests pass on through keys(). The entry and pin builders
 * skip admission and give the stored form directly.
 */
#pragma once

#include "base/Base64Url.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/PersonCard.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SignedPersonCard.h"
#include "kit/identity/SigningLabel.h"
#include "kit/identity/Who.h"
#include "kit/people/People.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

/// People, devices and proofs made on the spot, for the people tests.
namespace plivok::test {

// The same moment as nowSeconds, written twice for the two types in use; change both together, or
// proofs dated from one will not fit checks made against the other.
inline const WallTime now{std::chrono::seconds{1'750'000'000}};
inline constexpr std::int64_t nowSeconds = 1'750'000'000;

inline WallTime at(std::int64_t seconds)
{
    return WallTime{std::chrono::seconds{seconds}};
}

/// A key of 32 equal bytes.
inline Key32 filled(std::uint8_t byte)
{
    Key32 key;
    key.fill(byte);
    return key;
}

/// A mailbox id: 22 characters of the base64url alphabet.
inline QString box(char letter)
{
    return QString(22, QChar(letter));
}

inline QString post(std::uint8_t byte)
{
    // Derived from the byte alone, so the post of a card is known from its device number:
    // device(2, name, 'B') has post(2). The temporary key lives until encode returns, which is all
    // the span needs.
    return Base64Url::encode(std::span<const std::uint8_t>(filled(byte)));
}

inline UrlText server()
{
    return *UrlText::parse(QStringLiteral("https://relay.example"));
}

/// The name directory, which signs who holds an @name.
inline const PersonIdentity& directory()
{
    // One static identity for the whole test program, so a handle signed in nameProof verifies
    // against the key given out by keys().
    static const PersonIdentity identity = PersonIdentity::make(1);
    return identity;
}

inline std::vector<QByteArray> keys()
{
    // The QByteArray copies the 32 bytes, so the list stays valid on its own.
    return {QByteArray(reinterpret_cast<const char*>(directory().publicKey().data()), 32)};
}

inline QByteArray nameProof(const QString& handle, const Key32& person, std::int64_t expiry = nowSeconds + 86'400)
{
    // The proof is the expiry in big-endian bytes followed by the signature. The signature also
    // covers the expiry, the handle and the person key, so none of them can be swapped. By default
    // it runs out a day after now, at 1750086400.
    QByteArray expires;
    appendBigEndian(expires, expiry);
    return expires + directory().signature(SigningLabel::name, NameProof::payload(handle, bytesOf(person), expires));
}

/// A device with no proof: its key, name and mailbox.
inline DeviceCard device(std::uint8_t id, const QString& name, std::optional<QChar> mailbox = std::nullopt)
{
    DeviceCard card{filled(id), DeviceKind::iphone, name};
    // Server, box and post are set together or not at all; a card without a mailbox has a name and
    // a key but no address.
    if (mailbox) {
        card.server = server();
        card.box = box(mailbox->toLatin1());
        card.post = post(id);
    }
    return card;
}

/// A person and the proofs they give their devices.
struct Someone {
    PersonIdentity identity;

    // Born 1,000 seconds before now by default, that is at 1749999000, so the identity is already
    // in existence at the test's present.
    explicit Someone(std::int64_t born = nowSeconds - 1'000) : identity(PersonIdentity::make(born)) {}

    [[nodiscard]] Key32 key() const { return identity.publicKey(); }

    /// The card with a short proof, optionally with a verified @name.
    [[nodiscard]] DeviceCard shortProof(const DeviceCard& card, std::optional<QString> handle = std::nullopt) const
    {
        std::optional<QByteArray> proof;
        // The directory's proof is made only along with a handle, so the two are both present or
        // both absent.
        if (handle)
            proof = nameProof(*handle, key());
        return card.withWho(Who::make(identity, card.pub, card.server, card.box, handle, proof));
    }

    /// The card with the full proof: a signed person card listing these devices.
    [[nodiscard]] DeviceCard fullProof(const DeviceCard& card, std::int64_t seq, const QString& name,
                                       std::vector<DeviceCard> others = {},
                                       std::optional<QString> handle = std::nullopt) const
    {
        return card.withWho(who(card, seq, name, std::move(others), std::move(handle)));
    }

    [[nodiscard]] SignedPersonCard signedCard(const DeviceCard& card, std::int64_t seq, const QString& name,
                                              std::vector<DeviceCard> others = {},
                                              std::optional<QString> handle = std::nullopt) const
    {
        PersonCard person;
        person.person = key();
        person.seq = seq;
        // Ten seconds before now, so the card is not dated in the future when a test admits it.
        person.at = nowSeconds - 10;
        person.born = identity.born();
        person.name = name;
        person.handle = std::move(handle);
        person.main = card.pub;
        // The presented card goes first and is also the main device. The list was taken by value,
        // so the caller's own vector is untouched.
        others.insert(others.begin(), card);
        // Only key, kind, server and box go under the signature; a device's name and post are not
        // part of the signed list.
        for (const DeviceCard& each : others)
            person.devices.push_back({each.pub, each.kind, each.server, each.box});
        return SignedPersonCard::sign(person, identity);
    }

    [[nodiscard]] Who who(const DeviceCard& card, std::int64_t seq, const QString& name,
                          std::vector<DeviceCard> others = {}, std::optional<QString> handle = std::nullopt,
                          std::optional<Who::Moved> moved = std::nullopt) const
    {
        // The handle is copied here, not moved, because the name proof below still needs it.
        const SignedPersonCard signedCard = this->signedCard(card, seq, name, std::move(others), handle);
        std::optional<QByteArray> proof;
        if (handle)
            proof = nameProof(*handle, key());
        return Who::full(signedCard.bytes, signedCard.sig, proof, std::move(moved));
    }
};

/// An entry as the intake would keep it.
inline Person entry(const DeviceCard& card, Person::State state, std::optional<Pin> pin = std::nullopt)
{
    Person person;
    person.card = card;
    // Proof and seed are stripped, so comparing a kept entry with the card that was offered has to
    // allow for their absence.
    person.card.who.reset();
    person.card.seed.reset();
    person.state = state;
    // 5,000 seconds before now, far enough back for a test to tell an untouched date from one that
    // was just set.
    person.since = UnixTime{double(nowSeconds - 5'000)};
    person.pin = std::move(pin);
    return person;
}

inline Pin pinFor(const Someone& someone, std::vector<Key32> devices = {})
{
    // The handle stays unset; tests that need one write it into the pin themselves.
    Pin pin = Pin::fresh(someone.key(), someone.identity.born());
    pin.devices = std::move(devices);
    return pin;
}

} // namespace plivok::test
