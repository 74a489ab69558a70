#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace plivok {

/// A whole file mapped read-only. Its pages belong to the page cache, not to the process, so a large
/// file costs no anonymous memory; an empty file maps to an empty span.
class MappedFile {
public:
    /// Throws std::filesystem::filesystem_error when the file cannot be opened or mapped.
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    [[nodiscard]] std::span<const uint8_t> bytes() const { return {data_, size_}; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace plivok
