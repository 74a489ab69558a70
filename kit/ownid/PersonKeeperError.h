#pragma once

#include <exception>

namespace plivok {

/// Why the own identity could not be kept as asked.
class PersonKeeperError : public std::exception {
public:
    enum class Case {
        unreadableEntry, ///< a stored own record does not read or does not hold together
        cardTooLarge,    ///< the own card cannot be signed within the card limits, whatever is removed
        invalidKey,      ///< a handed-over identity is not consistent
    };

    explicit PersonKeeperError(Case which) noexcept : which_(which) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

    friend bool operator==(const PersonKeeperError& a, const PersonKeeperError& b) { return a.which_ == b.which_; }

private:
    Case which_;
};

} // namespace plivok
