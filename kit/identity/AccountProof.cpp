/*
 * Builds and checks the code that binds a relay account to a pairing. Both directions go through
 * message(), so field order and label cannot drift apart, and SyncProof does the key agreement and
 * the comparison.
 */
#include "kit/identity/AccountProof.h"

#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/SigningLabel.h"
#include "kit/identity/SyncProof.h"

namespace plivok {

QByteArray AccountProof::message(std::optional<QStringView> pairingID, QStringView cardID, QStringView server,
                                 QStringView token)
{
    return SyncProof::fields(SigningLabel::account, {SyncProof::pairingField(pairingID), cardID, server, token});
}

QString AccountProof::mac(const X25519::PrivateKey& privateKey, QByteArrayView peerKey, QByteArrayView pairingKey,
                          std::optional<QStringView> pairingID, QStringView cardID, QStringView server,
                          QStringView token)
{
    // The sender may only vouch for the card id of its own key; this throws before any code is
    // computed.
    SyncProof::requireOwnCard(privateKey, cardID);
    return SyncProof::code(privateKey, peerKey, pairingKey, message(pairingID, cardID, server, token));
}

bool AccountProof::isValid(std::optional<QStringView> proof, const X25519::PrivateKey& privateKey,
                           QByteArrayView peerKey, QByteArrayView pairingKey, std::optional<QStringView> pairingID,
                           QStringView cardID, QStringView server, QStringView token)
{
    // The card id must be the short id of the peer's key, so a proof naming another device's card
    // fails early.
    if (DeviceIdentity::shortID(peerKey) != cardID)
        return false;
    return SyncProof::check(proof, privateKey, peerKey, pairingKey, message(pairingID, cardID, server, token));
}

} // namespace plivok
