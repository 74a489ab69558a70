/*
 * Gives each failure case a fixed text; string literals need no allocation, so what() can keep its
 * noexcept promise.
 */
#include "kit/relay/RelayError.h"

namespace plivok {

const char* RelayError::what() const noexcept
{
    switch (which_) {
    case Case::badKey:
        return "relay: unusable share key";
    case Case::tampered:
        return "relay: object segment failed authentication";
    case Case::truncated:
        return "relay: object cut short";
    case Case::badMeta:
        return "relay: unusable sealed description";
    case Case::badPublicKey:
        return "relay: unusable public key";
    }
    // Reached only by a value outside the enumerators.
    return "relay: error";
}

} // namespace plivok
