#pragma once

#include <filesystem>

namespace plivok {

/// `path` made absolute with every link resolved in the part of it that exists, and the rest as written,
/// normalised. The kernel names running programs and mounts this way; a place compared with them must be
/// named the same way first.
[[nodiscard]] inline std::filesystem::path resolvedPath(const std::filesystem::path& path)
{
    std::error_code error;
    auto out = std::filesystem::weakly_canonical(path, error);
    if (error)
        return std::filesystem::absolute(path, error).lexically_normal();
    return out;
}

} // namespace plivok
