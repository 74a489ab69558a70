#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace plivok {

/// Which of the candidate folders an installation goes into.
class InstallTarget {
public:
    struct Candidate {
        bool hasCopy = false;
        /// It exists and may be written, or it is missing and its parent may be written.
        bool writable = false;
    };

    /// The first folder holding a copy, but only when it is writable: an update never lands beside the
    /// copy it should replace. Without any copy, the first writable folder. Nothing otherwise.
    [[nodiscard]] static std::optional<std::size_t> choose(std::span<const Candidate> candidates);
};

} // namespace plivok
