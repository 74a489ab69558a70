/*
 * Derives from a notice's kind how long it stays and finds the arrival inside it.
 */
#include "app/statusbar/Notice.h"

namespace plivok {

std::optional<Duration> Notice::hideAfter() const
{
    using std::chrono::milliseconds;
    // kind() is the variant's index cast to Kind, so both lists must keep the same order, or
    // notices get each other's times.
    switch (kind()) {
    case Kind::arrival:
    case Kind::parcel:
        return milliseconds{5000};
    case Kind::session:
        return milliseconds{9000};
    case Kind::parcelStuck:
    case Kind::sessionFailed:
    case Kind::parcelDamaged:
        return milliseconds{6000};
    case Kind::noSpace:
    case Kind::receiving:
        break;
    }
    return std::nullopt;
}

const Arrival* Notice::arrival() const
{
    if (const auto* parcel = std::get_if<ParcelNotice>(&value))
        return &parcel->first;
    return std::get_if<Arrival>(&value);
}

} // namespace plivok
