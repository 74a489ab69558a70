/*
 * Cuts one input into a ticket, a share id and a mailbox id, opens that ticket, then seals a fresh
 * one for the same ids and opens it again. Both ways use the same two fixed keys. A
 * ParcelSealError is an ordinary answer, while a broken promise ends the process through require.
 */
#include "tests/fuzz/parcels/ParcelFuzzing.h"

#include "kit/parcels/ParcelSeal.h"

#include <QString>

#include <algorithm>
#include <cstdlib>

namespace plivok::fuzz {

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// counting(1) holds 1 to 32 and counting(33) holds 33 to 64, so the two keys differ in every byte.
QByteArray counting(int from)
{
    QByteArray bytes(32, 0);
    for (int i = 0; i < 32; ++i)
        bytes[i] = char(from + i);
    return bytes;
}

bool opens(QByteArrayView sealed, QByteArrayView sender, const X25519::PrivateKey& recipient, QStringView share,
           QStringView box)
{
    try {
        (void)ParcelSeal::open(sealed, sender, recipient, share, box);
        return true;
    } catch (const ParcelSealError&) {
        return false;
    }
}

} // namespace

QByteArray ticketRecipientKey()
{
    return counting(1);
}

QByteArray ticketSenderKey()
{
    return counting(33);
}

void parcelTicket(QByteArrayView input)
{
    if (input.isEmpty())
        return;
    // The length is capped at what follows it, which keeps both slices inside the input: of 10
    // bytes with a first byte of 200, the ticket takes 9 and the ids are empty.
    const qsizetype length = std::min<qsizetype>(qsizetype(std::uint8_t(input[0])), input.size() - 1);
    const QByteArrayView sealed = input.sliced(1, length);
    const QString rest = QString::fromUtf8(input.sliced(1 + length));
    // Only the first newline splits; later ones stay in the mailbox id.
    const qsizetype split = rest.indexOf(u'\n');
    const QString share = split < 0 ? rest : rest.left(split);
    const QString box = split < 0 ? QString() : rest.mid(split + 1);

    const auto recipient = X25519::PrivateKey::fromRaw(ticketRecipientKey());
    const auto sender = X25519::PrivateKey::fromRaw(ticketSenderKey());
    const auto senderPub = sender.publicKey();
    const QByteArrayView senderKey{reinterpret_cast<const char*>(senderPub.data()), qsizetype(senderPub.size())};

    if (opens(sealed, senderKey, recipient, share, box))
        require(!opens(sealed, senderKey, recipient, share, box + u'x')
                && !opens(sealed, senderKey, recipient, share + u'x', box));

    const auto recipientPub = recipient.publicKey();
    const QByteArrayView recipientKey{reinterpret_cast<const char*>(recipientPub.data()),
                                      qsizetype(recipientPub.size())};
    const ShareKey key = *ShareKey::from(QByteArray(32, 7));
    QByteArray made;
    try {
        made = ParcelSeal::seal(key, recipientKey, sender, share, box);
    } catch (const ParcelSealError& error) {
        // Sealing may refuse only ids that associatedData refuses too, so the two must agree on
        // what is malformed.
        require(error.which() == ParcelSealError::Case::malformed && !ParcelSeal::associatedData(share, box));
        return;
    }
    require(made.size() == ParcelSeal::sealedLength);
    require(ParcelSeal::open(made, senderKey, recipient, share, box) == key);
    require(!opens(made, senderKey, recipient, share, box + u'x'));
    // The recipient's own key named as the sender must not open it.
    require(!opens(made, recipientKey, recipient, share, box));
}

} // namespace plivok::fuzz
