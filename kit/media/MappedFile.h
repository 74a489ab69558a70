#pragma once

#include "kit/media/Bytes.h"

#include <filesystem>

namespace plivok {

/// A regular file mapped read-only, so a cleaner parses it without copying it into memory. The mapping is
/// private: nothing written through it could reach the file. Another process that truncates the file while
/// it is mapped makes reads past the new end fault, which is why cleaners run in the helper process.
class MappedFile {
public:
    /// Throws std::system_error when the file cannot be opened or mapped, or is not a regular file.
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    ByteView bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace plivok
