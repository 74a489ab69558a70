/*
 * Turns the state of an incoming transfer into a fraction, a coarse step and an item number, and
 * words byte counts and disk shortfalls for the owner. The step derives from the fraction, and the
 * shortfall line takes its sizes from byteCountText, so a change to either carries through.
 */
#include "kit/link/ReceiveProgress.h"

#include "base/Language.h"
#include "base/Strings.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace plivok {

double ReceiveProgress::fraction() const
{
    double value = 0;
    if (total > 0)
        value = double(received) / double(total);
    else if (count && *count > 0)
        value = double(done) / double(*count);
    // Holds the range even when more arrived than was announced, such as 3 items done of 2.
    return std::clamp(value, 0.0, 1.0);
}

int ReceiveProgress::step() const
{
    // Truncates: 1 item done of 3 gives 66.
    return int(fraction() * 200);
}

int ReceiveProgress::position() const
{
    if (!count)
        return done + 1;
    // After the last item done + 1 would pass the count, so 3 done of 3 stays at 3. A count of 0
    // still gives 1.
    return std::max(1, std::min(*count, done + 1));
}

QString byteCountText(std::int64_t bytes)
{
    const QLocale locale(Language::current() == Language::pl ? QStringLiteral("pl") : QStringLiteral("en"));
    QString text;
    if (bytes <= 0) {
        text = tx("zero bajtów");
    } else if (bytes < 1000) {
        text = tx("%lld B", qint64(bytes));
    } else {
        static constexpr std::array units{"kB", "MB", "GB", "TB", "PB", "EB"};
        double value = double(bytes) / 1000;
        std::size_t unit = 0;
        // The limit is where one decimal would round up to 1000.0: 999,950 bytes moves on to MB
        // and reads "1 MB".
        while (value >= 999.95 && unit + 1 < units.size()) {
            value /= 1000;
            ++unit;
        }
        const int decimals = value < 99.95 ? 1 : 0;
        QString number = locale.toString(value, 'f', decimals);
        if (decimals == 1 && number.endsWith(QLatin1String("0")) && (number.endsWith(locale.decimalPoint() + "0")))
            number.chop(1 + locale.decimalPoint().size());
        text = number + u' ' + QLatin1String(units[unit]);
    }
    text.replace(u' ', QChar(0x00A0));
    text.replace(QChar(0x202F), QChar(0x00A0));
    return text;
}

QString ReceiveShortfall::text() const
{
    // Capped before the cast, since a larger value would turn negative and read as zero bytes.
    const QString need =
        byteCountText(std::int64_t(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max())));
    const QString left = byteCountText(std::max<std::int64_t>(free, 0));
    if (count < 2) {
        switch (kind) {
        case ItemKind::photo:
            return tx("Zdjęcie %@, wolne %@", need, left);
        case ItemKind::video:
            return tx("Film %@, wolne %@", need, left);
        case ItemKind::text:
            return tx("Tekst %@, wolne %@", need, left);
        default:
            return tx("Plik %@, wolne %@", need, left);
        }
    }
    return tx("%@, %@, wolne %@", tx("%lld rzeczy", qint64(count)), need, left);
}

} // namespace plivok
