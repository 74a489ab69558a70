#pragma once

#include "kit/phone/NowLine.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace plivok {

/// Recognised lines made readable: reading order, paragraphs, words broken at a line's end joined again,
/// and short one-line snippets.
namespace NowText {

/// True for the three characters that end a line with a broken word: hyphen-minus, hyphen and soft hyphen.
[[nodiscard]] bool isHyphen(char32_t c);

/// Row by row from the top, each row from the left.
[[nodiscard]] std::vector<NowLine> order(std::span<const NowLine> lines);
/// Lines in reading order grouped into paragraphs of trimmed texts; blank lines are dropped.
[[nodiscard]] std::vector<QStringList> paragraphs(std::span<const NowLine> lines);
/// Each paragraph on one line, in the order given.
[[nodiscard]] QString join(std::span<const QStringList> paragraphs);
/// The text on one line, cut at a space to at most `limit` characters and an ellipsis.
[[nodiscard]] QString snippet(QStringView text, int limit);

} // namespace NowText

} // namespace plivok
