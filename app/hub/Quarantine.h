#pragma once

#include <filesystem>

namespace plivok {

/// The mark that a file came from elsewhere: the freedesktop origin attributes naming this program, and
/// the owner's usual mode, which has no execute bit, so that opening a received file never runs it. Best
/// effort: a file system without extended attributes still gets the mode.
namespace Quarantine {

void mark(const std::filesystem::path& file) noexcept;

} // namespace Quarantine

} // namespace plivok
