#pragma once

#include "base/Task.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace plivok {

/// Re-encodes picture bytes (a TIFF) as a PNG without metadata; nothing when they cannot be decoded.
/// Decoding happens outside the tray's process, so a picture that breaks the decoder cannot take it down.
using PngMaker = std::function<Task<std::optional<QByteArray>>(QByteArray picture)>;

} // namespace plivok
