/*
 * Turns the stored reason into a fixed sentence; the texts are string literals, so the pointer
 * outlives the error object.
 */
#include "kit/shares/ShareSenderError.h"

namespace plivok {

const char* ShareSenderError::what() const noexcept
{
    switch (which_) {
    case Case::alreadyPrepared:
        return "the share is already being prepared";
    case Case::interrupted:
        return "an earlier preparation of the share was cut off";
    case Case::noKey:
        return "the share has no key";
    case Case::noSources:
        return "nothing to share";
    case Case::itemCountMismatch:
        return "not as many files as the share was made for";
    case Case::tooLarge:
        return "the share is too large";
    case Case::withdrawn:
        return "the share was withdrawn while it was being prepared";
    case Case::changed:
        return "a file changed while it was being read";
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about an unhandled case.
    return "share sender error";
}

} // namespace plivok
