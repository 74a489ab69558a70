#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace plivok {

// How the console writes numbers, sizes, spans, times, dates, roles and routes: Polish conventions unless
// the interface language is English. Pure functions of their arguments, the language, the string table
// and the user's time zone; any thread. Instants are Unix seconds. `now` is the caller's clock.

/// Decimal with exactly `fractionDigits` digits after the separator (halves to even), grouped from the
/// first thousand; in Polish the groups are split by a no-break space, never an ordinary one.
QString rwNumber(double value, int fractionDigits);
/// 0, 1 or 2 fraction digits by the value's size: for charts and rates.
QString rwAutoNumber(double value);
/// The rounded count and the noun in the form that the count needs.
QString rwParcelCount(double count);
/// A count and the words that follow it: the count grouped, without fraction, one plain space, then
/// `words`, which the string table chose for that count (the entry of a "%lld …" key).
QString rwCounted(qint64 count, const QString& words);
/// The count with its noun, for the things in one parcel.
QString rwItemCount(qint64 count);
/// B, KB … PB in steps of 1000.
QString rwBytes(double bytes);
/// "-" for an absent time; milliseconds, from 1000 on seconds.
QString rwMilliseconds(std::optional<double> milliseconds);
/// Seconds, minutes, hours, and days from 48 hours on; the thresholds hold before rounding.
QString rwDuration(double seconds);
/// The clock time in the user's time zone.
QString rwTime(double instant);
/// The day and abbreviated month, as the time axis of a chart of days labels its marks.
QString rwDayMonth(double instant);
/// The clock time for today, "wczoraj" for yesterday, else the day and month, with the year when asked.
QString rwDate(double instant, bool withYear, double now);
/// The clock time for today, else the date without year and the clock time.
QString rwDateTime(double instant, double now);
/// "nigdy", "teraz", a span ago within a day, else the date without year.
QString rwAgo(std::optional<double> instant, double now);
/// The display name of an operator's role; any other key as it stands.
QString rwRoleName(const QString& role);
/// The label of a parcel's route; any other key as it stands.
QString rwRouteName(const QString& route);

/// The phrase naming a period inside a section title: "ostatnia doba".
QString rwPeriodName(const QString& period);
/// The names of the earlier periods drawn behind a chart of that period, oldest last.
QStringList rwShadowSeriesNames(const QString& period);

/// The time now, Unix seconds.
double rwNow();

} // namespace plivok
