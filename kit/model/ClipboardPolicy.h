#pragma once

namespace plivok {

/// One rule over three conditions of whoever offers the clipboard: true exactly when the first does
/// not hold and the other two do.
struct ClipboardPolicy {
    ClipboardPolicy() = delete;
    [[nodiscard]] static constexpr bool allows(bool first, bool second, bool third)
    {
        return !first && second && third;
    }
};

} // namespace plivok
