#pragma once

#include <span>
#include <utility>

namespace plivok {

/// The velocity of a drag at the moment it is released.
namespace Fling {

/// A weighted least-squares slope over the last 0.1 s of (time, value) samples, oldest first, newer samples
/// weighing more; 0 when the finger rested more than 40 ms before `now` or there is too little to measure.
[[nodiscard]] double velocity(std::span<const std::pair<double, double>> samples, double now);

} // namespace Fling

} // namespace plivok
