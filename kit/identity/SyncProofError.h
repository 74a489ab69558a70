#pragma once

#include <exception>

namespace plivok {

/// Why a phone proof could not be made.
class SyncProofError : public std::exception {
public:
    enum class Case {
        cardMismatch, ///< the card or card id given is not that of the maker's own key
        badMacKey,    ///< the peer's key is no usable X25519 key
    };

    explicit SyncProofError(Case which) noexcept : which_(which) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Case which_;
};

} // namespace plivok
