/*
 * Gives each case a fixed message from a string literal, so what() allocates nothing and cannot
 * throw.
 */
#include "kit/phone/ScrubError.h"

namespace plivok {

const char* ScrubError::what() const noexcept
{
    switch (which_) {
    case Case::badUnit:
        return "the unit of a scrubbing scale cannot be 0 seconds";
    case Case::tooManyMarks:
        return "a span needs more marks than a scrubbing scale can count";
    }
    return "scrubbing scale error";
}

} // namespace plivok
