/*
 * Holds the receiver's texts and its space test. The test measures nothing itself: its caller
 * passes in the free bytes, a figure volumeFree can supply.
 */
#include "kit/parcels/ReceiveError.h"

#include "base/Checked.h"
#include "base/Strings.h"
#include "kit/link/PlivListener.h"

#include <algorithm>

namespace plivok {

QString ReceiverText::damagedParcel()
{
    return tx("Paczka była uszkodzona");
}

QString ReceiverText::receiveFailed()
{
    return tx("Nie udało się odebrać paczki");
}

QString ReceiverText::noSpace()
{
    return tx("Za mało miejsca na paczkę");
}

std::optional<std::int64_t> ReceiveSpace::volumeFree(const std::filesystem::path& path)
{
    return PlivListener::availableBytes(path);
}

void ReceiveSpace::check(std::optional<std::int64_t> free, std::span<const std::int64_t> sizes)
{
    if (!free)
        return;
    try {
        std::int64_t total = 0;
        std::int64_t largest = 0;
        for (const std::int64_t size : sizes) {
            total = checkedAdd(total, size);
            largest = std::max(largest, size);
        }
        // Objects of 300 and 200 million bytes need 500 + 300 + 100 = 900 million. An overflow in
        // these sums ends at the same throw as too little space.
        const std::int64_t need = checkedAdd(checkedAdd(total, largest), reserve);
        if (*free >= need)
            return;
    } catch (const ArithmeticError&) {
    }
    throw ReceiveError(ReceiveError::Case::noSpace);
}

} // namespace plivok
