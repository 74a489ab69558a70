#pragma once

namespace plivok {

/// A short knock: the impulse response of a spring with a period of 0.3 s and a damping ratio of 0.42,
/// scaled so that its first peak is 1.
namespace Thump {

inline constexpr double duration = 0.9;

/// The displacement factor `elapsed` seconds after the knock; 0 outside the knock.
[[nodiscard]] double value(double elapsed);

} // namespace Thump

} // namespace plivok
