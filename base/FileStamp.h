#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace plivok {

/// What tells that a file is still the one that was measured: which file it is, its size and the times
/// of its last change. A write, a truncation or a swap for another file changes at least one of them, so
/// a stamp taken before a file is read and one taken after say whether what was read is one copy of it.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; ///< nanoseconds
    std::int64_t changed = 0;  ///< nanoseconds, of the inode

    /// Of a file already open, as the system described it.
    [[nodiscard]] static FileStamp of(const struct stat& info) noexcept;
    /// Of the file a path names, links followed; none when it cannot be read.
    [[nodiscard]] static std::optional<FileStamp> of(const std::filesystem::path& file) noexcept;
    /// Of the regular file a path names, links followed. Throws NotAFileError for anything else, a pipe, a
    /// socket, a device or a folder, which has no size to measure and no end to read to; and
    /// std::filesystem::filesystem_error with the system's error when the path cannot be asked at all.
    [[nodiscard]] static FileStamp ofRegularFile(const std::filesystem::path& file);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace plivok
