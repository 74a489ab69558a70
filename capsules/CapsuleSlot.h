#pragma once

#include "base/UnixTime.h"
#include "capsules/CapsuleMoment.h"
#include "kit/model/CapsuleTerm.h"

#include <cstdint>
#include <optional>

namespace plivok {

/// One place on the dial: when a capsule set to it lands, the named moment on it, and its weight.
struct CapsuleSlot {
    /// At a time, at once, or when the owner next comes back to the desk.
    class When {
    public:
        enum class Case : std::uint8_t { at, now, sit };

        [[nodiscard]] static When at(UnixTime date) { return When{Case::at, date}; }
        [[nodiscard]] static When now() { return When{Case::now, {}}; }
        [[nodiscard]] static When sit() { return When{Case::sit, {}}; }
        /// The term's own reading: sitting down wins over a time, and neither means at once.
        [[nodiscard]] static When of(const CapsuleTerm& term)
        {
            if (term.sit)
                return sit();
            if (const auto date = term.atDate())
                return at(*date);
            return now();
        }

        [[nodiscard]] Case which() const { return which_; }
        /// The time of an `at`; nothing for the others.
        [[nodiscard]] std::optional<UnixTime> date() const
        {
            return which_ == Case::at ? std::optional<UnixTime>(date_) : std::nullopt;
        }

        friend bool operator==(const When&, const When&) = default;

    private:
        When(Case which, UnixTime date) : which_(which), date_(date) {}

        Case which_;
        UnixTime date_;
    };

    /// Ordered: a heavier slot draws a longer mark.
    enum class Depth : std::uint8_t { minor = 0, major = 1, moment = 2 };

    When when = When::now();
    std::optional<CapsuleMoment> moment;
    Depth depth = Depth::minor;

    friend bool operator==(const CapsuleSlot&, const CapsuleSlot&) = default;
};

} // namespace plivok
