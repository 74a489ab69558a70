/*
 * Settles the duration once, when the object is made, from the spring's settling time or the fixed
 * reduced value, and picks a curve to match.
 */
#include "app/ui/SpringSpec.h"

#include <cmath>

namespace plivok {

namespace {
constexpr int reducedDuration = 150;
}

SpringSpec::SpringSpec(const Spring& spring, bool reduced, QObject* parent)
    : QObject(parent),
      spring_(spring),
      reduced_(reduced),
      duration_(reduced ? reducedDuration : int(std::ceil(spring.settlingTime() * 1000)))
{
}

QEasingCurve SpringSpec::curve() const
{
    if (reduced_)
        return QEasingCurve{QEasingCurve::InOutQuad};
    return easingFor(spring_);
}

} // namespace plivok
