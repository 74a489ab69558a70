/*
 * Derives a contact's post id from a seed with HKDF and uses the same derivation to verify a
 * card's seed.
 */
#include "kit/identity/ContactSeed.h"

#include "base/Base64Url.h"
#include "base/Hkdf.h"
#include "base/Random.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/SigningLabel.h"

namespace plivok {

std::optional<QString> ContactSeed::post(QStringView seed, QStringView box)
{
    const auto bytes = Base64Url::decode(seed, 32);
    if (!bytes)
        return std::nullopt;
    // The box is part of the derivation input, so one seed gives a different post for each
    // mailbox.
    const SecretBytes key = Hkdf::derive(*bytes, {}, labelledMessage(SigningLabel::contact, box.toUtf8()), 32);
    return Base64Url::encode(key.view());
}

QString ContactSeed::newSeed()
{
    return Base64Url::encode(Random::bytes(32));
}

std::optional<QString> DeviceCard::verifiedSeed() const
{
    if (!seed || !box || !post)
        return std::nullopt;
    if (ContactSeed::post(*seed, *box) != post)
        return std::nullopt;
    return seed;
}

} // namespace plivok
