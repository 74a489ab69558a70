#include "base/FileStamp.h"

#include <sys/stat.h>

namespace plivok {

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& file) noexcept
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const timespec& at) { return std::int64_t(at.tv_sec) * 1'000'000'000 + at.tv_nsec; };
    return FileStamp{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), std::int64_t(info.st_size),
                     nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

} // namespace plivok
