/*
 * Seals a share key into a ticket of fixed length with HPKE and opens it again. Both directions
 * build the same associated data from share id and mailbox id and check their inputs before
 * calling Hpke, so a ticket opens only with the ids it was sealed for. Inputs of the wrong shape
 * end as malformed, whatever the cryptography refuses as failed.
 */
#include "kit/parcels/ParcelSeal.h"

#include "base/CryptoError.h"
#include "base/Hpke.h"

namespace plivok {

namespace {

using Case = ParcelSealError::Case;

QByteArrayView infoBytes()
{
    return {ParcelSeal::info.data(), qsizetype(ParcelSeal::info.size())};
}

} // namespace

const char* ParcelSealError::what() const noexcept
{
    return which_ == Case::malformed ? "parcel ticket: malformed" : "parcel ticket: refused";
}

std::optional<QByteArray> ParcelSeal::associatedData(QStringView share, QStringView box)
{
    // U+0000 separates the fields below. If an id could hold it, two different pairs of ids could
    // give the same bytes.
    if (share.contains(QChar(0)) || box.contains(QChar(0)))
        return std::nullopt;
    QByteArray out = infoBytes().toByteArray();
    out.append('\0');
    out.append(share.toUtf8());
    out.append('\0');
    out.append(box.toUtf8());
    return out;
}

QByteArray ParcelSeal::seal(const ShareKey& key, QByteArrayView recipient, const X25519::PrivateKey& sender,
                            QStringView share, QStringView box)
{
    const auto aad = associatedData(share, box);
    if (!aad || !X25519::isValidPublicKey(recipient))
        throw ParcelSealError(Case::malformed);
    QByteArray ticket;
    try {
        const auto sealed = Hpke::sealAuth(recipient, sender, infoBytes(), *aad, key.view());
        ticket.append(reinterpret_cast<const char*>(sealed.encapsulated.data()), qsizetype(sealed.encapsulated.size()));
        ticket.append(sealed.ciphertext);
    } catch (const CryptoError&) {
        throw ParcelSealError(Case::failed);
    }
    // The 80 bytes are 32 of encapsulated key, 32 of share key and 16 of tag; open() accepts no
    // other length.
    if (ticket.size() != sealedLength)
        throw ParcelSealError(Case::failed);
    return ticket;
}

ShareKey ParcelSeal::open(QByteArrayView sealed, QByteArrayView sender, const X25519::PrivateKey& recipient,
                          QStringView share, QStringView box)
{
    if (sealed.size() != sealedLength)
        throw ParcelSealError(Case::malformed);
    const auto aad = associatedData(share, box);
    if (!aad || !X25519::isValidPublicKey(sender))
        throw ParcelSealError(Case::malformed);
    try {
        const SecretBytes plain = Hpke::openAuth(sealed.first(Hpke::encapsulatedSize), recipient, sender, infoBytes(),
                                                 *aad, sealed.sliced(Hpke::encapsulatedSize));
        if (auto key = ShareKey::from(plain.view()))
            return *key;
    } catch (const CryptoError&) {
    }
    // A refused decryption and a plaintext that is no share key both end here, so the caller
    // cannot tell them apart.
    throw ParcelSealError(Case::failed);
}

} // namespace plivok
