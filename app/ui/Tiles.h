#pragma once

#include "kit/model/ItemKind.h"

#include <QString>

#include <optional>

/// The words and measures of the small tiles and rows: the incoming row, its progress bar, the kind
/// glyphs and file thumbnails.
namespace plivok::Tiles {

/// The right-hand text of the incoming row: the time left when it is known, else the whole percentage
/// done, rounded down ("0%", "99%", "100%").
[[nodiscard]] QString progressText(double fraction, std::optional<double> secondsLeft);

/// The symbol of a kind's glyph: photos, videos and texts have their own, everything else is a file.
[[nodiscard]] QString kindSymbol(ItemKind kind);

/// The incoming row's spacing between glyph and texts, and between its lines; wider for large glyphs.
[[nodiscard]] double rowSpacing(double side);
[[nodiscard]] double lineSpacing(double side);

/// A progress value as drawn: within 0 and 1, anything not a number counting as nothing done.
[[nodiscard]] double clampedProgress(double value);
/// The fill of a progress bar `width` wide and `height` high: never narrower than a dot.
[[nodiscard]] double progressFill(double value, double width, double height);

/// How a loaded picture sits in a thumbnail tile: a file's icon fits inside a margin of a tenth of the
/// edge; photos and videos fill the tile and are cut by its corners.
[[nodiscard]] double thumbnailInset(ItemKind kind, double side);
[[nodiscard]] bool thumbnailFills(ItemKind kind);
/// Pixels asked of the media helper for a tile of `side` points: twice the edge, at scale 2.
[[nodiscard]] int previewPixels(double side);

/// The kind named by its wire word; a word it does not know is a file.
[[nodiscard]] ItemKind kindNamed(const QString& word);

} // namespace plivok::Tiles
