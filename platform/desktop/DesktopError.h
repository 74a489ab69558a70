#pragma once

#include <QString>

#include <filesystem>
#include <stdexcept>

namespace plivok {

/// Why a desktop file, a trash move or an installation step failed.
class DesktopError : public std::runtime_error {
public:
    enum class Case {
        unfitPath, ///< a path that a desktop file cannot carry, or a bundle without its programs
        write,     ///< a file could not be written or put in place
        trash,     ///< something could not be moved to the Trash
        copy,      ///< a copy could not be made
        swap,      ///< the new copy could not take the old one's place
        busy,      ///< a running copy would not quit
        noAccess,  ///< the folder cannot be written
    };

    DesktopError(Case reason, const std::filesystem::path& path, int code = 0);

    [[nodiscard]] Case reason() const { return reason_; }
    /// The operating system's error number, or 0.
    [[nodiscard]] int code() const { return code_; }

private:
    Case reason_;
    int code_;
};

} // namespace plivok
