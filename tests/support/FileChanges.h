#pragma once

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace plivok::test {

/// One way a file can change under its reader; it stays a regular file, but no longer the one measured.
struct FileChange {
    const char* what;
    std::function<void(const std::filesystem::path&)> apply;
};

/// Grows, rewritten at its own size, and replaced by another file under its name.
[[nodiscard]] const std::vector<FileChange>& fileChanges();

/// Copies `from` into `to` front to back as a cleaner reads it, with `change` done to `from` halfway:
/// the copy is then cut or mixed, half of the old file and half of the new.
void copyChangingHalfway(const std::filesystem::path& from, const std::filesystem::path& to,
                         const std::function<void(const std::filesystem::path&)>& change);

/// Made in `folder`: what has no size and no end to read to, a pipe, a link to an endless device and a
/// link to a terminal whose reads would wait for ever.
[[nodiscard]] std::vector<std::pair<const char*, std::filesystem::path>> notFiles(const std::filesystem::path& folder);

} // namespace plivok::test
