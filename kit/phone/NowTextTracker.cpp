/*
 * Decides which recognised text is previewed while results keep coming. text() keeps the confident
 * lines, asks for enough letters and runs them through ordering, grouping and joining. update()
 * steadies the outcome: the first preview needs showStreak finds in a row, and a preview goes only
 * after a long enough absence. show() takes its result at once, and both return whether the
 * preview changed.
 */
#include "kit/phone/NowTextTracker.h"

#include "kit/phone/NowText.h"

#include <limits>
#include <utility>
#include <vector>

namespace plivok {

namespace {

/// Unicode letters and marks, counted by scalar.
bool countsAsLetter(char32_t c)
{
    const auto category = QChar::category(c);
    // Relies on the mark and letter categories each being consecutive in Qt's enum.
    return (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing)
           || (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
}

} // namespace

std::optional<QString> NowTextTracker::text(std::span<const NowLine> lines)
{
    std::vector<NowLine> confident;
    qsizetype letters = 0;
    for (const NowLine& line : lines) {
        // Written as a negation so that a NaN confidence is skipped as well.
        if (!(line.confidence >= minConfidence))
            continue;
        confident.push_back(line);
        // Converted to UCS-4 so that a letter stored as a surrogate pair counts once.
        for (const char32_t c : line.text.toUcs4())
            letters += countsAsLetter(c) ? 1 : 0;
    }
    if (letters < minLetters)
        return std::nullopt;
    const auto ordered = NowText::order(confident);
    QString text = NowText::join(NowText::paragraphs(ordered));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool NowTextTracker::update(std::span<const NowLine> lines, double now)
{
    auto found = text(lines);
    if (!found) {
        streak_ = 0;
        // A short gap restarts the streak but leaves the preview standing.
        if (preview_ && now - lastSeen_ > lostAfter) {
            preview_.reset();
            return true;
        }
        return false;
    }
    // Stops at the maximum, since overflowing a signed int is undefined.
    if (streak_ < std::numeric_limits<int>::max())
        ++streak_;
    lastSeen_ = now;
    if (!preview_) {
        if (streak_ < showStreak)
            return false;
        preview_ = std::move(found);
        return true;
    }
    // Compared before the move below empties the new text.
    const bool changed = *found != *preview_;
    preview_ = std::move(found);
    return changed;
}

bool NowTextTracker::show(std::span<const NowLine> lines)
{
    auto found = text(lines);
    const bool changed = found != preview_;
    preview_ = std::move(found);
    streak_ = 0;
    return changed;
}

void NowTextTracker::reset()
{
    *this = NowTextTracker{};
}

} // namespace plivok
