#pragma once

#include "base/Task.h"

#include <optional>

namespace plivok {

/// How long the owner has not touched the keyboard or the pointer.
class IdleTime {
public:
    virtual ~IdleTime() = default;
    /// Seconds since the last input; nothing when nobody can tell, which is not the same as none.
    virtual Task<std::optional<double>> seconds() = 0;
};

} // namespace plivok
