/*
 * Gives each error case a fixed text; string literals need no allocation, so what() can stay
 * noexcept, and any other value gets a general text.
 */
#include "kit/phone/NowTapeError.h"

namespace plivok {

const char* NowTapeError::what() const noexcept
{
    switch (which_) {
    case Case::badSettings:
        return "the camera tape's rates, interval and span must be finite positive numbers that fit";
    case Case::badSize:
        return "the frame size does not fit the camera tape's arithmetic";
    case Case::outsideClip:
        return "the frame index lies outside the clip";
    }
    return "camera tape error";
}

} // namespace plivok
