#pragma once

#include <filesystem>

namespace plivok {

/// The mode of a file that its owner saved: read and write as the process's umask allows, never execute.
/// Received and cleaned files get it, whichever road made them, so they look like the owner's own.
namespace FileMode {

[[nodiscard]] std::filesystem::perms usual();
/// Gives `file` that mode; false when it cannot.
bool makeUsual(const std::filesystem::path& file) noexcept;

} // namespace FileMode

} // namespace plivok
