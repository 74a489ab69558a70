/*
 * Maps the stored kind to a string literal, which outlives the exception.
 */
#include "base/CryptoError.h"

namespace plivok {

const char* CryptoError::what() const noexcept
{
    switch (kind_) {
    case Kind::badKey:
        return "unusable key";
    case Kind::badInput:
        return "input of the wrong shape";
    case Kind::rejected:
        return "authentication failed";
    case Kind::zeroSecret:
        return "key agreement gave no secret";
    // Leaves the switch, so the last return also covers a value outside the enum.
    case Kind::library:
        break;
    }
    return "cryptographic library failure";
}

} // namespace plivok
