#pragma once

#include "base/X25519.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace plivok {

/// The proof on a phone's hand-over of a relay account: the sync proof's key over the pairing, the card
/// id, the server's URL text and the token, so neither can be swapped on the way.
class AccountProof {
public:
    [[nodiscard]] static QByteArray message(std::optional<QStringView> pairingID, QStringView cardID,
                                            QStringView server, QStringView token);

    /// Throws SyncProofError as SyncProof::mac does.
    [[nodiscard]] static QString mac(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                     QByteArrayView pairingKey, std::optional<QStringView> pairingID,
                                     QStringView cardID, QStringView server, QStringView token);

    [[nodiscard]] static bool isValid(std::optional<QStringView> proof, const X25519::PrivateKey& privateKey,
                                      QByteArrayView peerKey, QByteArrayView pairingKey,
                                      std::optional<QStringView> pairingID, QStringView cardID, QStringView server,
                                      QStringView token);
};

} // namespace plivok
