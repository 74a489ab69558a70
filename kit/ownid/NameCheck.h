#pragma once

#include "kit/identity/Handle.h"

#include <optional>

namespace plivok {

/// What the @name field shows about the typed text: `problem` carries why it is no @name.
struct NameCheck {
    enum class Case { problem, empty, checking, free, taken, offline };

    Case which = Case::empty;
    std::optional<Handle::Problem> problem;

    [[nodiscard]] static NameCheck of(Case which) { return {which, std::nullopt}; }
    [[nodiscard]] static NameCheck refused(Handle::Problem problem) { return {Case::problem, problem}; }

    friend bool operator==(const NameCheck&, const NameCheck&) = default;
};

} // namespace plivok
