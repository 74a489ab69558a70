#include "kit/media/MappedFile.h"

#include "base/ReadableFile.h"

#include <sys/mman.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace plivok {

MappedFile::MappedFile(const std::filesystem::path& path)
{
    // A pipe in place of the file is refused rather than waited on.
    const ReadableFile file = ReadableFile::open(path);
    size_ = std::size_t(file.status().st_size);
    if (size_ > 0) {
        data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.descriptor(), 0);
        if (data_ == MAP_FAILED) {
            const int error = errno;
            data_ = nullptr;
            size_ = 0;
            throw std::system_error(error, std::generic_category(), "mmap");
        }
    }
    // The mapping keeps the file; the descriptor closes with `file`.
}

MappedFile::~MappedFile()
{
    if (data_)
        ::munmap(data_, size_);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        if (data_)
            ::munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

} // namespace plivok
