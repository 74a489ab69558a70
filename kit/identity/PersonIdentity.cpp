/*
 * Creates person keys, signs with them and checks their signatures; both directions build the
 * signed bytes with labelledMessage, so label and payload must match exactly.
 */
#include "kit/identity/PersonIdentity.h"

#include "kit/identity/SigningLabel.h"

namespace plivok {

PersonIdentity PersonIdentity::make(std::int64_t born)
{
    return {Ed25519::PrivateKey::generate(), born};
}

QByteArray PersonIdentity::signature(std::string_view label, QByteArrayView payload) const
{
    try {
        const auto signature = privateKey_.sign(labelledMessage(label, payload));
        return bytesOf(signature).toByteArray();
    } catch (...) {
        return {};
    }
}

bool PersonIdentity::verify(QByteArrayView signature, std::string_view label, QByteArrayView payload,
                            QByteArrayView publicKey)
{
    // Wrong sizes end here, including the empty result of a failed signature call.
    if (signature.size() != Ed25519::signatureSize || publicKey.size() != Ed25519::keySize)
        return false;
    try {
        return Ed25519::verify(publicKey, labelledMessage(label, payload), signature);
    } catch (...) {
        return false;
    }
}

} // namespace plivok
