#pragma once

#include <QLatin1StringView>

/// The names under which this computer keeps its own secrets in the secret store.
namespace plivok::OwnSecrets {

inline constexpr QLatin1StringView identity{"identity"};
inline constexpr QLatin1StringView account{"relay.account"};
inline constexpr QLatin1StringView box{"box"};

} // namespace plivok::OwnSecrets
