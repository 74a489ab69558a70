#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace plivok {

/// What the version file of a bundle says.
struct BundleVersion {
    QString identifier;
    /// The version shown to people, such as "1.4".
    QString version;
    /// The build number, compared numerically between copies; may be empty.
    QString build;
    /// The key group in which every keychain store of this copy keeps its items; may be empty.
    QString keychainGroup;
    bool operator==(const BundleVersion&) const = default;
};

/// The relocatable folder `Plivok.app`: both programs, the icon and a version file, which together
/// can live anywhere and be moved as one.
///
/// The version file `version` holds lines of `key=value` with the keys `identifier`, `version`,
/// `build` and `keychainGroup`; other lines are ignored.
class AppBundle {
public:
    static constexpr const char* folderName = "Plivok.app";

    explicit AppBundle(std::filesystem::path root);

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }
    [[nodiscard]] std::filesystem::path program() const { return root_ / "plivok"; }
    [[nodiscard]] std::filesystem::path helper() const { return root_ / "plivok-media"; }
    [[nodiscard]] std::filesystem::path icon() const { return root_ / "plivok.svg"; }
    [[nodiscard]] std::filesystem::path versionFile() const { return root_ / "version"; }

    /// The version file's content; nothing when it is missing or names no identifier.
    [[nodiscard]] std::optional<BundleVersion> version() const;
    /// Both programs are there and executable, and the version file names the bundle.
    [[nodiscard]] bool complete() const;

    /// The bundle whose program `executable` is, when its folder is one.
    [[nodiscard]] static std::optional<AppBundle> containing(const std::filesystem::path& executable);
    /// The bundle this process runs from.
    [[nodiscard]] static std::optional<AppBundle> running();

    [[nodiscard]] static BundleVersion parseVersion(const QByteArray& bytes);

private:
    std::filesystem::path root_;
};

} // namespace plivok
