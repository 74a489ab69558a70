#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace plivok::fuzz {

/// A folder of this run's own for the files that the routes read and write, made at the first call and
/// removed when the run ends. In memory where the machine has it: the routes put every copy on the disk,
/// which would only slow each run.
inline const std::filesystem::path& scratch()
{
    struct Folder {
        std::filesystem::path path;
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder{[] {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "plivok-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            __builtin_trap();
        return std::filesystem::path(pattern);
    }()};
    return folder.path;
}

} // namespace plivok::fuzz
