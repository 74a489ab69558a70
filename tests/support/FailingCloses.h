#pragma once

#include <filesystem>
#include <string>

namespace plivok::test {

/// While one lives, closing a file that this program wrote under `folder`, whose name starts with `name`
/// (any name when empty), goes as it does on a file system
/// that writes back late and then loses the write: the file is closed and holds only its first half. With
/// `told`, the close says so (an I/O error); without it, the close succeeds all the same. Files only read
/// close as usual. Only in a test program linked with its close wrapped (-Wl,--wrap=close).
class FailingCloses {
public:
    FailingCloses(const std::filesystem::path& folder, bool told, std::string name = {});
    ~FailingCloses();
    FailingCloses(const FailingCloses&) = delete;
    FailingCloses& operator=(const FailingCloses&) = delete;

    /// How many closes lost their file's second half so far.
    [[nodiscard]] int failed() const;
};

} // namespace plivok::test
