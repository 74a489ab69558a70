/*
 * Formats one transfer record into at most one log line, picking the first case that fits:
 * refused, nothing carried, held in advance, or ordinary. The order matters, because a refused
 * connection that carried no items would otherwise leave no line.
 */
#include "app/hub/TransferLog.h"

#include "base/Log.h"

#include <QLatin1Char>
#include <QString>

namespace plivok::TransferLog {

namespace {

constexpr Log throwLog{"rzut"};

} // namespace

void write(const TransferStats& stats)
{
    // Four hex digits, padded with zeros. Upper-casing also hits the prefix, so that is put back:
    // 10 gives "0x000a", then "0X000A", then "0x000A".
    const QString suite = stats.cipherSuite ? QStringLiteral("0x%1")
                                                  .arg(*stats.cipherSuite, 4, 16, QLatin1Char('0'))
                                                  .toUpper()
                                                  .replace(QStringLiteral("0X"), QStringLiteral("0x"))
                                            : QStringLiteral("brak");
    const QString interface = stats.interface.value_or(QStringLiteral("?"));
    const double megabytes = double(stats.bytes) / 1e6;
    if (!stats.accepted) {
        throwLog.notice("odrzucone: szyfr %1, interfejs %2", suite, interface);
        return;
    }
    if (stats.items < 1)
        return;
    if (stats.heldSeconds) {
        throwLog.notice("rzut z wyprzedzeniem: %1 MB, po zwolnieniu %2 s, interfejs %3, szyfr %4",
                        QString::number(megabytes, 'f', 1), QString::number(*stats.heldSeconds, 'f', 3), interface,
                        suite);
        return;
    }
    // Decimal megabytes: 25,000,000 bytes in 2 s give 12.5 MB/s. A duration of zero gives 0
    // instead of a division by zero.
    const double rate = stats.seconds > 0 ? megabytes / stats.seconds : 0;
    throwLog.notice("rzut: %1 rzeczy, %2 MB w %3 s = %4 MB/s, interfejs %5, szyfr %6", stats.items,
                    QString::number(megabytes, 'f', 1), QString::number(stats.seconds, 'f', 2),
                    QString::number(rate, 'f', 1), interface, suite);
}

} // namespace plivok::TransferLog
