#pragma once

#include "base/X25519.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace plivok {

/// The proof on a phone's request to list folders, start an agent session or hand something to an
/// agent: the sync proof's key over the requester's id, the action and digests of folder and prompt.
class SessionProof {
public:
    /// SHA-256 of the text's UTF-8 in lower-case hex; an absent text counts as empty.
    [[nodiscard]] static QString hexDigest(std::optional<QStringView> text);

    /// An absent agent ends the message after the prompt; an empty one still adds its zero byte.
    [[nodiscard]] static QByteArray message(std::optional<QStringView> pairingID, QStringView senderID,
                                            QStringView action, std::optional<QStringView> folder,
                                            std::optional<QStringView> prompt, std::optional<QStringView> agent);

    /// Throws SyncProofError badMacKey for an unusable peer key. `action` is the request's raw action.
    [[nodiscard]] static QString mac(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                     QByteArrayView pairingKey, std::optional<QStringView> pairingID,
                                     QStringView action, std::optional<QStringView> folder,
                                     std::optional<QStringView> prompt, std::optional<QStringView> agent);

    /// `peerKey` is the requester's key as the checker has it on record.
    [[nodiscard]] static bool isValid(std::optional<QStringView> proof, const X25519::PrivateKey& privateKey,
                                      QByteArrayView peerKey, QByteArrayView pairingKey,
                                      std::optional<QStringView> pairingID, QStringView action,
                                      std::optional<QStringView> folder, std::optional<QStringView> prompt,
                                      std::optional<QStringView> agent);
};

} // namespace plivok
