/*
 * Gives each error case a fixed text; string literals need no allocation, so what() can be
 * noexcept.
 */
#include "base/Checked.h"

namespace plivok {

const char* ArithmeticError::what() const noexcept
{
    switch (which_) {
    case Case::overflow:
        return "arithmetic overflow";
    case Case::outOfRange:
        return "value out of range";
    case Case::notFinite:
        return "value not finite";
    }
    return "arithmetic error";
}

} // namespace plivok
