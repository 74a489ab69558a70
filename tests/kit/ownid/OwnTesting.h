/*
 * Supplies the stores, keys, devices and signed proofs that these tests share. The two store
 * wrappers pass calls on to a memory store, which tests also use directly to look at or change
 * contents without touching the failure flags or the write count. The builders are deterministic:
 * a fill byte settles a key, a device or a person, so equal calls give equal values.
 */
#pragma once

#include "base/Base64Url.h"
#include "base/Clock.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/PersonCard.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SigningLabel.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"
#include "platform/MemorySharedStore.h"
#include "tests/base/TextPrinting.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>

namespace plivok::test {

/// Stores that can be told to fail, and that count their writes.
class FlakySharedStore final : public SharedStore {
public:
    bool failReads = false;
    bool failWrites = false;
    // Counts writes that got past failWrites; removals and writes made straight to store are not
    // included.
    int writes = 0;

    std::optional<QByteArray> read(const QString& key) const override
    {
        if (failReads)
            throw KeychainError(KeychainError::Case::locked, "locked");
        return store.read(key);
    }
    void write(const QByteArray& value, const QString& key) override
    {
        if (failWrites)
            throw KeychainError(KeychainError::Case::locked, "locked");
        ++writes;
        store.write(value, key);
    }
    // Cannot fail, so neither flag affects it.
    void remove(const QString& key) noexcept override { store.remove(key); }
    std::vector<QString> keys(QStringView prefix) const override
    {
        if (failReads)
            throw KeychainError(KeychainError::Case::locked, "locked");
        return store.keys(prefix);
    }

    MemorySharedStore store;
};

class FlakySecretStore final : public SecretStore {
public:
    bool failReads = false;
    bool failWrites = false;
    int writes = 0;

    std::optional<QByteArray> load(const QString& key) const override
    {
        if (failReads)
            throw KeychainError(KeychainError::Case::locked, "locked");
        return store.load(key);
    }
    void write(const QByteArray& value, const QString& key) override
    {
        if (failWrites)
            throw KeychainError(KeychainError::Case::locked, "locked");
        ++writes;
        store.write(value, key);
    }
    void remove(const QString& key) noexcept override { store.remove(key); }

    MemorySecretStore store;
};

inline constexpr std::int64_t startSecond = 1'800'000'000;

inline WallTime at(std::int64_t second)
{
    return WallTime{std::chrono::seconds{second}};
}

// Has the shape of a key but no known private half; person() makes a pair that can sign.
inline Key32 keyOf(std::uint8_t fill)
{
    Key32 key;
    key.fill(fill);
    return key;
}

inline PersonCard::Device device(std::uint8_t fill, DeviceKind kind = DeviceKind::mac,
                                 const char* server = "https://relay.example")
{
    // The box letter repeats every 26 fills: 1 and 27 both give B. An address that does not parse
    // leaves server empty.
    return {keyOf(fill), kind, UrlText::parse(QString::fromLatin1(server)), QString(22, QChar(u'A' + fill % 26))};
}

/// A deterministic person identity.
inline PersonIdentity person(std::uint8_t fill, std::int64_t born = startSecond)
{
    return {Ed25519::PrivateKey::fromSeed(QByteArray(32, char(fill))), born};
}

/// The directory's key in tests, and a proof it signs.
inline const PersonIdentity& directoryKey()
{
    // Built on first call, so it does not depend on the order in which statics are initialised.
    static const PersonIdentity key = person(0xD1);
    return key;
}

inline std::vector<QByteArray> trustedKeys()
{
    return {bytesOf(directoryKey().publicKey()).toByteArray()};
}

inline QByteArray nameProof(const QString& handle, const Key32& personKey, std::int64_t expiry)
{
    QByteArray bytes;
    // The expiry goes in first because the signed payload is made from the bytes so far: 8 bytes
    // of big-endian expiry, then 64 of signature, 72 in all.
    appendBigEndian(bytes, expiry);
    bytes.append(directoryKey().signature(SigningLabel::name, NameProof::payload(handle, bytesOf(personKey), bytes)));
    return bytes;
}

} // namespace plivok::test
