/*
 * Makes and checks the proof on a session request. Both mac and isValid build their text with
 * message() and leave the keyed code to SyncProof, so the two sides agree only if every field is
 * the same. They differ in the sender: mac derives the id from its own public key, isValid from
 * the peer's.
 */
#include "kit/identity/SessionProof.h"

#include "base/Sha256.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/SigningLabel.h"
#include "kit/identity/SyncProof.h"

namespace plivok {

QString SessionProof::hexDigest(std::optional<QStringView> text)
{
    // Absent and empty text share one digest, so a proof does not tell a missing folder or prompt
    // from an empty one.
    const auto digest = Sha256::hash(text ? text->toUtf8() : QByteArray{});
    return QString::fromLatin1(bytesOf(digest).toByteArray().toHex());
}

QByteArray SessionProof::message(std::optional<QStringView> pairingID, QStringView senderID, QStringView action,
                                 std::optional<QStringView> folder, std::optional<QStringView> prompt,
                                 std::optional<QStringView> agent)
{
    // Folder and prompt enter as 64 hex characters each, however long the text is.
    const QString folderDigest = hexDigest(folder);
    const QString promptDigest = hexDigest(prompt);
    const QStringView pairing = SyncProof::pairingField(pairingID);
    // Five fields without an agent and six with one, so a proof made for one form does not fit the
    // other.
    if (agent)
        return SyncProof::fields(SigningLabel::session,
                                 {pairing, senderID, action, folderDigest, promptDigest, *agent});
    return SyncProof::fields(SigningLabel::session, {pairing, senderID, action, folderDigest, promptDigest});
}

QString SessionProof::mac(const X25519::PrivateKey& privateKey, QByteArrayView peerKey, QByteArrayView pairingKey,
                          std::optional<QStringView> pairingID, QStringView action, std::optional<QStringView> folder,
                          std::optional<QStringView> prompt, std::optional<QStringView> agent)
{
    const QString ownID = DeviceIdentity::shortID(bytesOf(privateKey.publicKey()));
    return SyncProof::code(privateKey, peerKey, pairingKey, message(pairingID, ownID, action, folder, prompt, agent));
}

bool SessionProof::isValid(std::optional<QStringView> proof, const X25519::PrivateKey& privateKey,
                           QByteArrayView peerKey, QByteArrayView pairingKey, std::optional<QStringView> pairingID,
                           QStringView action, std::optional<QStringView> folder, std::optional<QStringView> prompt,
                           std::optional<QStringView> agent)
{
    // The id is computed from the key on record and not taken from the request, so a message
    // naming another sender does not match.
    const QString senderID = DeviceIdentity::shortID(peerKey);
    return SyncProof::check(proof, privateKey, peerKey, pairingKey,
                            message(pairingID, senderID, action, folder, prompt, agent));
}

} // namespace plivok
