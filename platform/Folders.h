#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace plivok {

/// A folder of ours could not be made, or something else has its name.
class FolderError : public std::runtime_error {
public:
    enum class Case {
        make,     ///< the folder, or one above it, could not be made
        occupied, ///< something that is not a folder has the name
        mode,     ///< its mode could not be narrowed to the owner
    };

    FolderError(Case reason, const std::filesystem::path& path, int code);

    [[nodiscard]] Case reason() const { return reason_; }

private:
    Case reason_;
};

/// Where Plivok keeps its things for this user, after the XDG base-directory rules. The folders that
/// are Plivok's own are made on first use with mode 0700, and an existing one is narrowed to 0700.
class Folders {
public:
    using Lookup = std::function<const char*(const char*)>;

    /// From HOME and the XDG variables of the process, or of `variable` in tests.
    static Folders fromEnvironment(const Lookup& variable = ::getenv);

    /// `$XDG_CONFIG_HOME/Plivok`.
    [[nodiscard]] std::filesystem::path config() const;
    /// `settings.json` in config(); the folder is made, the file is not.
    [[nodiscard]] std::filesystem::path settingsFile() const;
    /// `$XDG_DATA_HOME/Plivok`: the support folder, also where the phone-shared container lives.
    [[nodiscard]] std::filesystem::path support() const;
    /// `secrets` in support(), for the secret files where there is no keyring.
    [[nodiscard]] std::filesystem::path secrets() const;
    /// `$XDG_CACHE_HOME/Plivok`: private scratch space, never the shared /tmp.
    [[nodiscard]] std::filesystem::path temporary() const;
    /// The user's download folder. It is not ours, so it is neither made nor narrowed here.
    [[nodiscard]] const std::filesystem::path& downloads() const { return downloads_; }

    /// Makes `folder` and any missing folder above it with mode 0700, and narrows `folder` to 0700.
    static std::filesystem::path ensurePrivate(const std::filesystem::path& folder);

private:
    Folders(std::filesystem::path config, std::filesystem::path data, std::filesystem::path cache,
            std::filesystem::path downloads);

    std::filesystem::path config_;
    std::filesystem::path data_;
    std::filesystem::path cache_;
    std::filesystem::path downloads_;
};

} // namespace plivok
