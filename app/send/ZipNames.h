#pragma once

#include <exception>
#include <filesystem>

namespace plivok {

/// Why an archive's names could not be marked.
class ZipNamesError : public std::exception {
public:
    enum class Case {
        notZip, ///< too short, a record that does not match, or a record outside the file
        file,   ///< opening, reading or writing failed
    };
    explicit ZipNamesError(Case which, int error = 0) noexcept : which_(which), error_(error) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    /// The system's error number for `file`.
    [[nodiscard]] int error() const noexcept { return error_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    Case which_;
    int error_;
};

/// Declares UTF-8 names in an existing ZIP archive: every entry whose name holds bytes above ASCII that
/// form valid UTF-8 gets the language encoding flag (bit 11) in its central and its local header, so
/// unzippers do not read the name in a legacy code page. Nothing else changes, and the file keeps its
/// length. Every check comes before the first write, so an archive that fails one is left as it was.
/// Running it twice gives the bytes of running it once. Blocking; any thread.
namespace ZipNames {
void markUTF8(const std::filesystem::path& archive);
} // namespace ZipNames

} // namespace plivok
