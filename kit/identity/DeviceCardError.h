#pragma once

#include <exception>

namespace plivok {

/// A card, proof or key record from outside that does not read. Deliberately says no more: the reason
/// would only help someone probing the reader.
class DeviceCardError : public std::exception {
public:
    enum class Case { malformed };

    explicit DeviceCardError(Case which = Case::malformed) noexcept : which_(which) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override { return "malformed card"; }

private:
    Case which_;
};

} // namespace plivok
