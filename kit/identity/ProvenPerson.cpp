/*
 * Works out which person a device card's sender proof shows. The proof comes either as a full
 * signed person card or as a short binary form, and a failure in that part gives no result at all.
 * Handle and earlier key are checked afterwards, and a failure there only leaves their field
 * unset.
 */
#include "kit/identity/ProvenPerson.h"

#include "kit/identity/DeviceCard.h"
#include "kit/identity/Handle.h"
#include "kit/identity/NameProof.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SigningLabel.h"

#include <algorithm>
#include <limits>

namespace plivok {

std::optional<ProvenPerson> DeviceCard::provenPerson(std::span<const QByteArray> trustedKeys, WallTime now) const
{
    if (!who)
        return std::nullopt;
    const bool fullForm = who->card && who->sig;
    // Exactly one form may be present: card and signature without a short form, or a short form
    // alone. A card lacking its signature is refused even beside a short form.
    if (fullForm ? who->shortForm.has_value() : (!who->shortForm || who->card || who->sig))
        return std::nullopt;

    ProvenPerson proven;
    std::optional<QString> claimed;
    if (fullForm) {
        if (who->sig->size() != 64)
            return std::nullopt;
        auto verified = SignedPersonCard::verify(*who->card, *who->sig);
        if (!verified)
            return std::nullopt;
        const auto entry = std::find_if(verified->devices.begin(), verified->devices.end(),
                                        [&](const auto& device) { return device.pub == pub; });
        // A valid signature is not enough: the signed entry must agree with this device card, so a
        // card with a changed server or box fails here.
        if (entry == verified->devices.end() || entry->kind != kind || entry->server != server || entry->box != box)
            return std::nullopt;
        proven.person = verified->person;
        proven.born = verified->born;
        proven.signedCard = SignedPersonCard{*who->card, *who->sig};
        claimed = verified->handle;
        // Moved last, because the lines above still read from verified.
        proven.card = std::move(*verified);
    } else {
        const QByteArray& form = *who->shortForm;
        if (form.size() != Who::shortSize)
            return std::nullopt;
        // Bytes 0 to 31 are the person key, 32 to 39 the big-endian birth time, and the signature
        // starts at 40.
        const QByteArrayView person = QByteArrayView(form).first(32);
        const std::uint64_t born = readBigEndian(QByteArrayView(form).sliced(32, 8));
        // Checked before the cast, since 2^63 or more does not fit the signed type.
        if (born > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        const QByteArray statement = Who::deviceStatement(person, std::int64_t(born), bytesOf(pub), server, box);
        if (!PersonIdentity::verify(QByteArrayView(form).sliced(40), SigningLabel::device, statement, person))
            return std::nullopt;
        proven.person = *key32(person);
        proven.born = std::int64_t(born);
        // Unlike the full form, where verify has checked the handle, this one comes from outside
        // the signed statement and needs its own check.
        if (who->handle && Handle::isNormal(*who->handle))
            claimed = who->handle;
    }

    if (claimed && who->proof && NameProof::verify(*who->proof, *claimed, bytesOf(proven.person), trustedKeys, now))
        proven.handle = claimed;

    if (fullForm && who->moved) {
        const Who::Moved& moved = *who->moved;
        const QByteArrayView current = bytesOf(proven.person);
        if (moved.old.size() == 32 && moved.old != current
            && PersonIdentity::verify(moved.sig, SigningLabel::moved, Who::Moved::statement(moved.old, current),
                                      moved.old))
            proven.movedFrom = key32(moved.old);
    }
    return proven;
}

} // namespace plivok
