/*
 * Makes the keys and identities two devices share, the TLS parameters built from them, and the
 * proofs that a side holds a key. A proof is an HMAC over a purpose label and the key's own
 * identity, written as Base64url; the hello and enroll pairs differ only in the label they pass to
 * tag() and checkTag().
 */
#include "kit/link/Pairing.h"

#include "base/Base64Url.h"
#include "base/HmacSha256.h"
#include "base/Random.h"
#include "base/Sha256.h"
#include "base/Text.h"
#include "kit/link/PlivService.h"

namespace plivok {

DeviceKey DeviceKey::device(const QString& id, QByteArray key)
{
    QByteArray identity(PlivService::identityPrefix.data(), qsizetype(PlivService::identityPrefix.size()));
    identity += id.toUtf8();
    return DeviceKey{std::move(identity), std::move(key)};
}

DeviceKey DeviceKey::legacy(QByteArray key)
{
    return DeviceKey{PlivService::legacyIdentityBytes(), std::move(key)};
}

namespace Pairing {

QByteArray newKey()
{
    return Random::bytes(keyLength);
}

QString newID()
{
    // 8 bytes are 64 bits, and at 6 bits per character that takes 11 characters without padding,
    // the length isValidID() demands.
    return Base64Url::encode(Random::bytes(8));
}

bool isValidID(QStringView id)
{
    return id.size() == 11 && !Text::hasNonIdentifierCharacters(id);
}

QString keyID(QByteArrayView key)
{
    // The first 8 digest bytes become 16 hex digits, a short name for the key that does not reveal
    // the key itself.
    const auto digest = Sha256::hash(key);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest.data()), 8).toHex());
}

std::shared_ptr<const TlsParameters> tlsParameters(std::span<const DeviceKey> keys)
{
    const std::uint16_t standard[] = {cipherSuite};
    return tlsParameters(keys, standard);
}

std::shared_ptr<const TlsParameters> tlsParameters(std::span<const DeviceKey> keys,
                                                   std::span<const std::uint16_t> suites)
{
    // Both spans are copied into vectors, so the parameters do not depend on the caller's storage,
    // such as the local array in the overload above.
    return std::make_shared<const TlsParameters>(std::vector<DeviceKey>(keys.begin(), keys.end()),
                                                 std::vector<std::uint16_t>(suites.begin(), suites.end()));
}

void prepareTls() noexcept
{
    // The first context of the process loads the library's configuration and fetches every cipher,
    // digest, signature and group, which the library then keeps.
    try {
        (void)tlsParameters({});
    } catch (...) {
        // The same failure comes again where parameters are made for use, and is handled there.
    }
}

namespace {

// The label ties a code to one purpose: the same key and identity give different messages for
// hello and enroll, so one proof does not pass as the other.
QByteArray labelled(std::string_view label, QByteArrayView payload)
{
    QByteArray message(label.data(), qsizetype(label.size()));
    message += payload;
    return message;
}

} // namespace

QByteArray helloMessage(QByteArrayView identity)
{
    return labelled("pl.vesmarick.hello|", identity);
}

QByteArray enrollMessage(QByteArrayView identity)
{
    return labelled("pl.vesmarick.enroll|", identity);
}

QString tag(QByteArrayView payload, QByteArrayView key, MessageBuilder message)
{
    const auto code = HmacSha256::code(key, message(payload));
    return Base64Url::encode(std::span<const std::uint8_t>(code));
}

bool checkTag(QStringView tag, QByteArrayView payload, QByteArrayView key, MessageBuilder message)
{
    const auto code = Base64Url::decodeLenient(tag);
    // Text that does not decode gives false before an HMAC is computed.
    return code && HmacSha256::verify(key, message(payload), *code);
}

QString helloProof(const DeviceKey& key)
{
    return tag(key.identity, key.key, helloMessage);
}

bool checkHello(QStringView tag, const DeviceKey& key)
{
    return checkTag(tag, key.identity, key.key, helloMessage);
}

QString enrollProof(const DeviceKey& key)
{
    return tag(key.identity, key.key, enrollMessage);
}

bool checkEnroll(QStringView tag, const DeviceKey& key)
{
    return checkTag(tag, key.identity, key.key, enrollMessage);
}

} // namespace Pairing

} // namespace plivok
