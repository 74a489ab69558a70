#pragma once

#include "platform/Keychain.h"

#include <exception>

namespace plivok {

/// The number a log line gives for a failure: a keychain failure's case counted from 1, -1 for any
/// other. The same failure reads the same in every line.
[[nodiscard]] inline int failureCode(const std::exception& error)
{
    if (const auto* keychain = dynamic_cast<const KeychainError*>(&error))
        return int(keychain->reason()) + 1;
    return -1;
}

[[nodiscard]] inline int failureCode(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return failureCode(error);
    } catch (...) {
        return -1;
    }
}

} // namespace plivok
