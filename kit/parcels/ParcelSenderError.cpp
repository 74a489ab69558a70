/*
 * Gives each reason for not sending a fixed name, which what() returns as well.
 */
#include "kit/parcels/ParcelSenderError.h"

namespace plivok {

const char* ParcelSenderError::name() const noexcept
{
    switch (which_) {
    case Case::cannotReceive:
        return "cannotReceive";
    case Case::noSources:
        return "noSources";
    case Case::tooManyFiles:
        return "tooManyFiles";
    case Case::tooLarge:
        return "tooLarge";
    case Case::recipientGone:
        return "recipientGone";
    case Case::changed:
        return "changed";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unknown";
}

const char* ParcelSenderError::what() const noexcept
{
    return name();
}

} // namespace plivok
