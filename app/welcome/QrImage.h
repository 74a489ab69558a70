#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace plivok {

/// The QR code of `text`'s UTF-8 bytes at error correction M, each module 8 pixels wide, black on white,
/// at a device pixel ratio of 2 so that it stays sharp on a double-density screen. Nothing when the text
/// does not fit a code or encoding fails.
[[nodiscard]] std::optional<QImage> qrImage(const QString& text);

} // namespace plivok
