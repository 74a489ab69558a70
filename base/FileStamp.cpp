/*
 * Turns what stat reports into a comparable stamp. Both path versions follow links and end in the
 * struct stat version, so their stamps compare with one taken from an open file.
 */
#include "base/FileStamp.h"

#include "base/ReadableFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace plivok {

FileStamp FileStamp::of(const struct stat& info) noexcept
{
    // 3 s and 5 ns become 3'000'000'005.
    const auto nanoseconds = [](const timespec& at) { return std::int64_t(at.tv_sec) * 1'000'000'000 + at.tv_nsec; };
    return FileStamp{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
                     nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& file) noexcept
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return of(info);
}

FileStamp FileStamp::ofRegularFile(const std::filesystem::path& file)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0)
        throw std::filesystem::filesystem_error("stat", file, std::error_code(errno, std::generic_category()));
    // Checks the same stat result that makes the stamp, so both describe one file.
    if (!S_ISREG(info.st_mode))
        throw NotAFileError::of(info.st_mode, file);
    return of(info);
}

} // namespace plivok
