/*
 * Turns the hand-over into command-line arguments and reads it back on the other side. A damaged
 * value costs only that value: as long as the main flag is present, the result is still a
 * hand-over.
 */
#include "app/shell/InstallHandoff.h"

#include <limits>

namespace plivok {

namespace {

std::optional<std::int32_t> processID(const QString& text)
{
    auto digits = QStringView(text);
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    // A sign with no digits after it is no number.
    if (digits.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        value = value * 10 + (digit.unicode() - u'0');
        // Checked after each digit, so a long string cannot overflow the 64-bit value. The limit
        // is one above the largest result because 2147483648 is still valid with a minus; the last
        // range check refuses it without one.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

} // namespace

QStringList InstallHandoff::arguments() const
{
    QStringList out{QString::fromLatin1(flag)};
    if (predecessor)
        out << QString::fromLatin1(predecessorFlag) << QString::number(*predecessor);
    if (volumePath)
        out << QString::fromLatin1(volumeFlag) << *volumePath;
    return out;
}

std::optional<InstallHandoff> InstallHandoff::parse(const QStringList& arguments)
{
    if (!arguments.contains(QString::fromLatin1(flag)))
        return std::nullopt;
    InstallHandoff out;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        const auto& value = arguments[i + 1];
        if (value.startsWith(u"--"))
            continue;
        // An unreadable later id clears an earlier good one: "--poprzednik 12 --poprzednik x"
        // leaves no predecessor.
        if (arguments[i] == QLatin1String(predecessorFlag))
            out.predecessor = processID(value);
        else if (arguments[i] == QLatin1String(volumeFlag))
            out.volumePath = value;
    }
    return out;
}

} // namespace plivok
