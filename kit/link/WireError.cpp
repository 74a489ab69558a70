/*
 * Builds the message text of a WireError in its constructor, so that what() can hand out a stored
 * string without allocating.
 */
#include "kit/link/WireError.h"

namespace plivok {

namespace {

const char* nameOf(WireError::Case which)
{
    switch (which) {
    case WireError::Case::headerTooLarge:
        return "header too large";
    case WireError::Case::malformedHeader:
        return "malformed header";
    case WireError::Case::truncated:
        return "truncated";
    case WireError::Case::textTooLarge:
        return "text too large";
    case WireError::Case::requestTooLarge:
        return "request too large";
    case WireError::Case::malformedMessage:
        return "malformed message";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

} // namespace

WireError::WireError(Case which, std::uint64_t length) : which_(which), length_(length)
{
    what_ = nameOf(which);
    // A refused length of 20000 reads "header too large (20000)".
    if (which == Case::headerTooLarge)
        what_ += " (" + std::to_string(length) + ")";
}

} // namespace plivok
