/*
 * Maps a regular file read-only in the constructor and unmaps it in the destructor. The descriptor
 * is closed as soon as the mapping stands, which stays valid without it.
 */
#include "kit/media/helper/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace plivok {

MappedFile::MappedFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::filesystem::filesystem_error("open", path, std::error_code(errno, std::generic_category()));
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno ? errno : EINVAL;
        ::close(fd);
        throw std::filesystem::filesystem_error("stat", path, std::error_code(error, std::generic_category()));
    }
    size_ = size_t(info.st_size);
    // mmap refuses a length of zero, so an empty file keeps the null pointer and zero size, and
    // the destructor has nothing to unmap.
    if (size_ > 0) {
        void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED) {
            // Saved before close, which may change errno.
            const int error = errno;
            ::close(fd);
            throw std::filesystem::filesystem_error("mmap", path, std::error_code(error, std::generic_category()));
        }
        data_ = static_cast<const uint8_t*>(map);
    }
    ::close(fd);
}

MappedFile::~MappedFile()
{
    if (data_)
        ::munmap(const_cast<uint8_t*>(data_), size_);
}

} // namespace plivok
