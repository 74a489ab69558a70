#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <span>

namespace plivok {

/// A private place for what an intake writes until every sending that carries it is over: one root with
/// one folder per intake. Tidying keeps a top-level folder exactly while something still points into it.
/// Main thread; its file operations are short and synchronous.
class Staging {
public:
    /// Makes the root (0700) when it is missing; a failure shows later, as newFolder() giving nothing.
    explicit Staging(const std::filesystem::path& root);

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    /// A new empty folder named by a fresh UUID, or nothing when it cannot be made.
    [[nodiscard]] std::optional<std::filesystem::path> newFolder() const;

    /// Removes every entry of the root but the top-level ones that hold a kept path, and the one named
    /// like `alsoKeep`. Failures leave the entry concerned where it is.
    void clean(std::span<const std::filesystem::path> keeping,
               const std::optional<std::filesystem::path>& alsoKeep = std::nullopt) const;

private:
    std::filesystem::path root_;
};

} // namespace plivok
