#pragma once

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <optional>

namespace plivok {

/// Pictures of files that the desktop's file managers and thumbnailers keep in the cache they share,
/// `$XDG_CACHE_HOME/thumbnails`. A picture counts only while it still describes its file: it was made for
/// the same address and for the file as it was last modified.
class DesktopThumbnails {
public:
    /// `folder` is the shared cache's `thumbnails` folder.
    explicit DesktopThumbnails(std::filesystem::path folder);

    /// The address under which the cache files a picture of `file`: its absolute path as a file URI,
    /// escaped as thumbnailers escape it.
    [[nodiscard]] static QByteArray uri(const std::filesystem::path& file);

    /// The current picture of `file`, its longer edge at most `pixels`: from the size kept for tiles of
    /// that size, else from the other one. None when the cache holds none that still describes the file.
    /// Reads the disk, so it belongs off the main thread.
    [[nodiscard]] std::optional<QImage> find(const std::filesystem::path& file, int pixels) const;

private:
    std::filesystem::path folder_;
};

} // namespace plivok
