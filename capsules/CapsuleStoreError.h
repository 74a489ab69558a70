#pragma once

#include <stdexcept>

namespace plivok {

/// Why the store would not keep an item.
class CapsuleStoreError : public std::runtime_error {
public:
    enum class Case {
        badTerm,  ///< the capsule id could name something other than one folder
        mismatch, ///< the capsule already stored under that id has other terms
    };

    explicit CapsuleStoreError(Case which)
        : std::runtime_error(which == Case::badTerm ? "bad capsule id" : "capsule terms do not match"), which_(which)
    {
    }
    [[nodiscard]] Case which() const { return which_; }

private:
    Case which_;
};

} // namespace plivok
