/*
 * Builds the log text once, in the constructor, so that what() only hands out a pointer to a
 * string the exception owns.
 */
#include "kit/relay/RelayAPIError.h"

namespace plivok {

const char* RelayAPIError::caseName(Case which)
{
    using Case = RelayAPIError::Case;
    switch (which) {
    case Case::server:
        return "server";
    case Case::status:
        return "status";
    case Case::unauthorized:
        return "unauthorized";
    case Case::notFound:
        return "notFound";
    case Case::gone:
        return "gone";
    case Case::quota:
        return "quota";
    case Case::tooLarge:
        return "tooLarge";
    case Case::rateLimited:
        return "rateLimited";
    case Case::invalidResponse:
        return "invalidResponse";
    case Case::boxFull:
        return "boxFull";
    case Case::locked:
        return "locked";
    }
    // Only a value cast from outside the enumerators gets here.
    return "unknown";
}

RelayAPIError::RelayAPIError(Case which, int httpStatus, std::optional<QString> code)
    : which_(which), httpStatus_(httpStatus), code_(std::move(code))
{
    what_ = std::string("relay: ") + caseName(which);
    // Zero stands for no status: server with 503 reads "relay: server 503", notFound just "relay:
    // notFound".
    if (httpStatus_ != 0)
        what_ += " " + std::to_string(httpStatus_);
}

} // namespace plivok
