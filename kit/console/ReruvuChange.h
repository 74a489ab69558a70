#pragma once

#include <utility>

namespace plivok::rw {

/// Sets `field` to `value` and says whether that changed it, so that the model tells only of real changes.
template <class T>
bool change(T& field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace plivok::rw
