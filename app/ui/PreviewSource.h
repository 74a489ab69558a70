#pragma once

#include "base/Task.h"

#include <QImage>

#include <filesystem>
#include <optional>

namespace plivok {

/// Where thumbnails come from: a picture of a file for a tile, or none when it cannot be drawn.
class PreviewSource {
public:
    virtual ~PreviewSource() = default;
    /// A picture whose longer edge is about `pixels`; none for a file that gives none. May throw.
    virtual Task<std::optional<QImage>> preview(std::filesystem::path file, int pixels) = 0;
};

} // namespace plivok
