#pragma once

#include "kit/identity/SignedPersonCard.h"

#include <exception>
#include <optional>

namespace plivok {

/// What the @name directory refused, or that it could not be used. `stale` carries the directory's
/// current own card, which has passed the card check.
class NameDirectoryError : public std::exception {
public:
    enum class Case { stale, taken, hasName, tooSoon, rateLimited, badName, notFound, unavailable };

    explicit NameDirectoryError(Case which) noexcept : which_(which) {}
    [[nodiscard]] static NameDirectoryError stale(SignedPersonCard card)
    {
        NameDirectoryError error{Case::stale};
        error.card_ = std::move(card);
        return error;
    }

    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const std::optional<SignedPersonCard>& card() const noexcept { return card_; }
    [[nodiscard]] const char* what() const noexcept override { return "name directory"; }

    friend bool operator==(const NameDirectoryError& a, const NameDirectoryError& b)
    {
        return a.which_ == b.which_ && a.card_ == b.card_;
    }

private:
    Case which_;
    std::optional<SignedPersonCard> card_;
};

} // namespace plivok
