/*
 * Applies one event to the list: an end removes the parcel and records its id, and progress
 * updates or adds a parcel unless its id is recorded.
 */
#include "kit/parcels/IncomingParcel.h"

#include <algorithm>

namespace plivok {

void IncomingParcels::apply(const IncomingParcelEvent& event)
{
    if (event.which == IncomingParcelEvent::Case::ended) {
        std::erase_if(parcels, [&](const IncomingParcel& parcel) { return parcel.id == event.ended; });
        ended.push_back(event.ended);
        // The oldest ids go first: at 65 entries one is erased.
        if (qsizetype(ended.size()) > endedLimit)
            ended.erase(ended.begin(), ended.end() - endedLimit);
        return;
    }
    if (std::ranges::find(ended, event.parcel.id) != ended.end())
        return;
    // Replacing in place keeps the parcel's position.
    const auto same = std::ranges::find(parcels, event.parcel.id, &IncomingParcel::id);
    if (same != parcels.end())
        *same = event.parcel;
    else
        parcels.push_back(event.parcel);
}

} // namespace plivok
