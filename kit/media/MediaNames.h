#pragma once

#include <QString>

#include <filesystem>

namespace plivok {

/// How the media routes name what they write.
class MediaNames {
public:
    /// The text after the last ".", or empty.
    [[nodiscard]] static QString extension(const QString& name);
    /// The name without its last extension, or the whole name when that would leave nothing.
    [[nodiscard]] static QString baseName(const QString& name);
    /// The base name, ".", and `extension`.
    [[nodiscard]] static QString replacingExtension(const QString& name, const QString& extension);
    /// A fresh random name inside `folder` that keeps the display name's extension, case and all, so
    /// that two calls never collide and the display name travels only in the record.
    [[nodiscard]] static std::filesystem::path outputPath(const QString& name, const std::filesystem::path& folder);
    /// A fresh upper-case UUID text.
    [[nodiscard]] static QString uuid();
};

} // namespace plivok
