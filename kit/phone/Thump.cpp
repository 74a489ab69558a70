/*
 * Evaluates the knock in closed form, keeping no state; a NaN time gives 0.
 */
#include "kit/phone/Thump.h"

#include <cmath>

namespace plivok::Thump {

double value(double t)
{
    if (!(t > 0 && t < duration))
        return 0;
    return std::exp(-8.79645943005142 * t) * std::sin(19.007140394817938 * t) / 0.5361193383833852;
}

} // namespace plivok::Thump
