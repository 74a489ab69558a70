#include "kit/phone/ScrubError.h"

namespace plivok {

const char* ScrubError::what() const noexcept
{
    switch (which_) {
    case Case::badUnit:
        return "the unit of a scrubbing scale must be a positive finite number of seconds";
    case Case::tooManyMarks:
        return "a span needs more marks than a scrubbing scale can count";
    }
    return "scrubbing scale error";
}

} // namespace plivok
