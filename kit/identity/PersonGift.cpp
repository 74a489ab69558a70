/*
 * Checks the cards that carry a proof for one device against one expected person.
 */
#include "kit/identity/PersonGift.h"

namespace plivok {

bool PersonGift::cardsAgree(std::span<const DeviceCard> cards, QByteArrayView device, QByteArrayView person,
                            WallTime now, std::span<const QByteArray> keys)
{
    for (const DeviceCard& card : cards) {
        if (bytesOf(card.pub) != device || !card.who)
            continue;
        const auto proven = card.provenPerson(keys, now);
        if (!proven || bytesOf(proven->person) != person)
            return false;
    }
    // Also reached when no card matched, so true does not mean a person was proven.
    return true;
}

} // namespace plivok
