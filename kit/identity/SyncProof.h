#pragma once

#include "base/SecretBytes.h"
#include "base/X25519.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

namespace plivok {

/// The pairing id written in place of an absent one, for the pairing made without an id.
inline constexpr QStringView legacyPairingID = u"legacy";

/// The proof on a phone's sync request: an HMAC that only the two paired devices can compute, keyed by
/// their X25519 agreement stretched with the pairing key. The account and session proofs share its key.
class SyncProof {
public:
    /// HKDF-SHA256 of the shared secret, salted with the pairing key as given.
    [[nodiscard]] static SecretBytes key(QByteArrayView sharedSecret, QByteArrayView pairingKey);
    [[nodiscard]] static QByteArray message(std::optional<QStringView> pairingID, QStringView cardID, bool noAccount);

    /// The proof text, 43 characters. Throws SyncProofError: cardMismatch when `cardID` is not the short
    /// id of the maker's own key, badMacKey when the peer key is unusable.
    [[nodiscard]] static QString mac(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                     QByteArrayView pairingKey, std::optional<QStringView> pairingID,
                                     QStringView cardID, bool noAccount);

    /// True only when the proof is the one the peer would make. Never throws; an empty pairing key
    /// never passes.
    [[nodiscard]] static bool isValid(std::optional<QStringView> proof, const X25519::PrivateKey& privateKey,
                                      QByteArrayView peerKey, QByteArrayView pairingKey,
                                      std::optional<QStringView> pairingID, QStringView cardID, bool noAccount);

    // The pieces the three proofs share.

    /// The label, then each field after one zero byte.
    [[nodiscard]] static QByteArray fields(std::string_view label, std::initializer_list<QStringView> fields);
    [[nodiscard]] static QStringView pairingField(std::optional<QStringView> pairingID);
    /// Throws cardMismatch unless `cardID` is the short id of the key.
    static void requireOwnCard(const X25519::PrivateKey& privateKey, QStringView cardID);
    /// The code over `message` as proof text; throws badMacKey for an unusable peer key.
    [[nodiscard]] static QString code(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                      QByteArrayView pairingKey, QByteArrayView message);
    /// The check of a proof text over `message`, false for every failure.
    [[nodiscard]] static bool check(std::optional<QStringView> proof, const X25519::PrivateKey& privateKey,
                                    QByteArrayView peerKey, QByteArrayView pairingKey, QByteArrayView message);
};

} // namespace plivok
