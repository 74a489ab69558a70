/*
 * Makes and checks the text with which one paired device proves itself to the other. Both
 * directions build the same message and derive the same MAC key, each from its own private key,
 * the other side's public key and the shared pairing key, so equal inputs give equal codes. Making
 * a proof reports a bad card or peer key by throwing, while checking one answers false. Nothing is
 * kept between calls.
 */
#include "kit/identity/SyncProof.h"

#include "base/Base64Url.h"
#include "base/CryptoError.h"
#include "base/Hkdf.h"
#include "base/HmacSha256.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/SigningLabel.h"
#include "kit/identity/SyncProofError.h"

namespace plivok {

const char* SyncProofError::what() const noexcept
{
    return which_ == Case::cardMismatch ? "the card is not the maker's own" : "the peer key is unusable";
}

namespace {

// Gives nothing both for a key of the wrong length and for one that the agreement refuses with
// CryptoError. code() turns that into badMacKey, check() into false.
std::optional<SecretBytes> proofKey(const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                                    QByteArrayView pairingKey)
{
    if (peerKey.size() != X25519::keySize)
        return std::nullopt;
    try {
        const SecretBytes shared = privateKey.sharedSecret(peerKey);
        return SyncProof::key(shared.view(), pairingKey);
    } catch (const CryptoError&) {
        return std::nullopt;
    }
}

} // namespace

SecretBytes SyncProof::key(QByteArrayView sharedSecret, QByteArrayView pairingKey)
{
    return Hkdf::derive(sharedSecret, pairingKey, QByteArrayView(SigningLabel::sync.data(), SigningLabel::sync.size()),
                        32);
}

// The zero byte before each field keeps the boundaries visible: without it the fields "ab", "c"
// and "a", "bc" would give the same bytes.
QByteArray SyncProof::fields(std::string_view label, std::initializer_list<QStringView> fields)
{
    QByteArray message(label.data(), qsizetype(label.size()));
    for (const QStringView field : fields) {
        message.append('\0');
        message.append(field.toUtf8());
    }
    return message;
}

QStringView SyncProof::pairingField(std::optional<QStringView> pairingID)
{
    return pairingID ? *pairingID : legacyPairingID;
}

// With no pairing id, card id "ab" and noAccount false, the fields after the label are "legacy",
// "ab" and "0". Both devices must use the same three values, or their codes differ.
QByteArray SyncProof::message(std::optional<QStringView> pairingID, QStringView cardID, bool noAccount)
{
    return fields(SigningLabel::sync, {pairingField(pairingID), cardID, noAccount ? u"1" : u"0"});
}

void SyncProof::requireOwnCard(const X25519::PrivateKey& privateKey, QStringView cardID)
{
    if (DeviceIdentity::shortID(bytesOf(privateKey.publicKey())) != cardID)
        throw SyncProofError{SyncProofError::Case::cardMismatch};
}

QString SyncProof::code(const X25519::PrivateKey& privateKey, QByteArrayView peerKey, QByteArrayView pairingKey,
                        QByteArrayView message)
{
    const auto key = proofKey(privateKey, peerKey, pairingKey);
    if (!key)
        throw SyncProofError{SyncProofError::Case::badMacKey};
    return Base64Url::encode(bytesOf(HmacSha256::code(key->view(), message)));
}

bool SyncProof::check(std::optional<QStringView> proof, const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                      QByteArrayView pairingKey, QByteArrayView message)
{
    // Without a pairing key the MAC key would rest on the X25519 agreement alone, so this is
    // refused before anything is decoded or derived.
    if (pairingKey.isEmpty() || !proof)
        return false;
    const auto code = Base64Url::decode(*proof, HmacSha256::size);
    if (!code)
        return false;
    const auto key = proofKey(privateKey, peerKey, pairingKey);
    if (!key)
        return false;
    return HmacSha256::verify(key->view(), message, *code);
}

QString SyncProof::mac(const X25519::PrivateKey& privateKey, QByteArrayView peerKey, QByteArrayView pairingKey,
                       std::optional<QStringView> pairingID, QStringView cardID, bool noAccount)
{
    requireOwnCard(privateKey, cardID);
    return code(privateKey, peerKey, pairingKey, message(pairingID, cardID, noAccount));
}

bool SyncProof::isValid(std::optional<QStringView> proof, const X25519::PrivateKey& privateKey, QByteArrayView peerKey,
                        QByteArrayView pairingKey, std::optional<QStringView> pairingID, QStringView cardID,
                        bool noAccount)
{
    // The counterpart of requireOwnCard() in mac(): the peer made the proof, so here the card id
    // must belong to the peer's key.
    if (DeviceIdentity::shortID(peerKey) != cardID)
        return false;
    return check(proof, privateKey, peerKey, pairingKey, message(pairingID, cardID, noAccount));
}

} // namespace plivok
