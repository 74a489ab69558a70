/*
 * Turns a proposed device name into a clean label, then into one that no other device holds.
 * Cleaning yields nothing for useless input, and the uniqueness step then builds on the fallback
 * instead. The numbering test tells that step whether a device may keep its current name. No state
 * is held here: the names in use come in with the call.
 */
#include "kit/identity/DeviceNaming.h"

#include "base/Text.h"

#include <unicode/uchar.h>

namespace plivok {

std::optional<QString> DeviceNaming::cleaned(const std::optional<QString>& proposed, QStringView generic)
{
    if (!proposed)
        return std::nullopt;
    QString spaced;
    for (const char32_t scalar : proposed->toUcs4()) {
        if (Text::isWhitespace(scalar)) {
            spaced += u' ';
            continue;
        }
        // Blanks were caught above, because a tab or line break is itself a control character and
        // dropping it would glue two words together.
        const auto category = u_charType(UChar32(scalar));
        if (category == U_CONTROL_CHAR || category == U_FORMAT_CHAR)
            continue;
        spaced += QString::fromUcs4(&scalar, 1);
    }
    QString name = spaced.split(u' ', Qt::SkipEmptyParts).join(u' ');
    name = Text::cutToGraphemes(name, maxLength);
    // The cut can fall right after a word and leave its space at the end.
    while (name.endsWith(u' ') || name.endsWith(u'\t'))
        name.chop(1);
    while (name.startsWith(u' ') || name.startsWith(u'\t'))
        name.remove(0, 1);
    if (name.isEmpty() || name == generic)
        return std::nullopt;
    return name;
}

bool DeviceNaming::isNumberedForm(QStringView text, QStringView base)
{
    // The two extra characters are the space and at least one digit, so number.front() below has
    // something to read.
    if (!text.startsWith(base) || text.size() < base.size() + 2 || text[base.size()] != u' ')
        return false;
    const QStringView number = text.sliced(base.size() + 1);
    if (number.front() == u'0')
        return false;
    for (const QChar c : number)
        if (c < u'0' || c > u'9')
            return false;
    // One digit must be at least 2; longer numbers never start with 0, so they are at least 10.
    return number.size() > 1 || number.front() >= u'2';
}

QString DeviceNaming::unique(const std::optional<QString>& preferred, const QString& fallback,
                             const std::optional<QString>& current, const std::set<QString>& taken)
{
    QString base = preferred.value_or(fallback);
    // A free "iPhone 3" stays even when plain "iPhone" is free. The set must leave out this
    // device's own name, or the name counts as occupied and changes.
    if (current && !taken.contains(*current) && (*current == base || isNumberedForm(*current, base)))
        return *current;
    if (!taken.contains(base))
        return base;
    // With "iPad" and "iPad 2" taken the result is "iPad 3"; the set is finite, so the loop ends.
    for (qint64 n = 2;; ++n) {
        QString candidate = base + u' ' + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace plivok
