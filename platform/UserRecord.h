#pragma once

#include <filesystem>
#include <optional>

namespace plivok {

/// What the user database says of the user this process runs as.
struct UserRecord {
    /// Nothing where the entry gives none.
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> loginShell;

    /// Read anew at every call; both empty when the database has no entry for this user.
    [[nodiscard]] static UserRecord current();
};

} // namespace plivok
