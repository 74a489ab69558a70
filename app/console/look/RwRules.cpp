/*
 * Works out the numbers and texts behind the console's gauges, period drum, parcel cards and
 * reason fields, without touching any control. The functions keep no state apart from the table of
 * drum periods, which is built on first use and which the index and step functions share. Absent
 * results are empty optionals, and divisions are guarded so that a zero maximum or a NaN ends in a
 * defined value.
 */
#include "app/console/look/RwRules.h"

#include "base/Checked.h"
#include "base/Language.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace plivok {

namespace {

template <class Blank>
QString trimmed(QStringView text, Blank blank)
{
    // The second loop stops at `begin`, so a text of blanks alone gives an empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

double rwGaugeFraction(double ile, double zIle)
{
    // An infinite value of an infinite maximum has no share either.
    const double share = zIle > 0 ? ile / zIle : 0;
    // clamp would return NaN unchanged, hence the test before it. 3 of 4 gives 0.75, 5 of 4 gives
    // 1 and a negative value gives 0.
    return std::isnan(share) ? 0 : std::clamp(share, 0.0, 1.0);
}

std::optional<double> rwGaugeTick(double zIle, std::optional<double> prog, double width)
{
    // Written as a negation so that a NaN maximum is refused along with zero and negative ones.
    if (!(zIle > 0) || !prog)
        return std::nullopt;
    const double share = *prog / zIle;
    if (std::isnan(share))
        return std::nullopt;
    // The 1 taken off is half the tick's width: a threshold of 80 out of 100 on a gauge 200 wide
    // gives 159, and one beyond the maximum gives 199.
    return width * std::min(share, 1.0) - 1;
}

QString rwGaugeLabel(double ile, double zIle)
{
    qint64 percent = 0;
    if (zIle > 0) {
        // Multiplying first keeps whole percentages exact: 29 * 100 / 100 is 29, whereas 29 / 100
        // * 100 falls just short and would be cut to 28.
        const double share = std::trunc(ile * 100 / zIle);
        // The range is checked before the conversion, which is undefined for values that qint64
        // can't hold. NaN fails both comparisons and leaves the 0.
        if (share >= 0x1p63)
            percent = std::numeric_limits<qint64>::max();
        else if (share < -0x1p63)
            percent = std::numeric_limits<qint64>::min();
        else if (!std::isnan(share))
            percent = qint64(share);
    }
    return tx("%lld procent", percent);
}

const std::vector<RwZakres>& rwDrumPeriods()
{
    // Built once for each language; the program shows one language for its whole run.
    static const std::array<std::vector<RwZakres>, 2> periods = [] {
        std::array<std::vector<RwZakres>, 2> made;
        for (const auto language : Language::allCases()) {
            // The binding lasts for one turn of the loop, so tx() gives each table its own
            // language. The keys are the same in both.
            const Language::Binding bound{language};
            made[std::size_t(language)] = {
                {QStringLiteral("1h"), QStringLiteral("1 h")}, {QStringLiteral("24h"), QStringLiteral("24 h")},
                {QStringLiteral("7d"), tx("7 dni")},           {QStringLiteral("30d"), tx("30 dni")},
                {QStringLiteral("12m"), tx("12 mies.")},
            };
        }
        return made;
    }();
    return periods[std::size_t(Language::current().operator Language::Code())];
}

int rwDrumIndex(const QString& wybrany)
{
    const auto& periods = rwDrumPeriods();
    const auto found =
        std::find_if(periods.begin(), periods.end(), [&](const RwZakres& period) { return period.key == wybrany; });
    return found == periods.end() ? 0 : int(found - periods.begin());
}

std::optional<QString> rwDrumStep(const QString& wybrany, int step)
{
    // An unknown key counts as index 0, so a step of +1 from it gives "24h". From "12m" the same
    // step reaches 5, past the end, and gives nothing.
    const int next = rwDrumIndex(wybrany) + step;
    const auto& periods = rwDrumPeriods();
    if (next < 0 || next >= int(periods.size()))
        return std::nullopt;
    return periods[std::size_t(next)].key;
}

RwDrumPlace rwDrumPlace(double distance)
{
    const double away = std::abs(distance);
    // Between whole places (while the drum turns) the fade follows the nearer steps linearly.
    static constexpr double fades[] = {1, 0.55, 0.28, 0};
    const double clamped = std::min(away, 3.0);
    const auto below = std::size_t(std::floor(clamped));
    const double part = clamped - double(below);
    // At distance 1.5 the opacity lies halfway between 0.55 and 0.28, at 0.415. The test for 3
    // keeps `below + 1` inside the table.
    const double opacity = below >= 3 ? 0 : fades[below] + (fades[below + 1] - fades[below]) * part;
    // `dx` keeps the sign of the distance and has no limit, while the scale stops shrinking at
    // 0.78, two places away.
    return {.dx = distance * 64, .scale = 1 - 0.11 * std::min(away, 2.0), .opacity = opacity};
}

std::pair<QString, std::optional<QString>> rwValueParts(const QString& tekst)
{
    qsizetype start = 0;
    while (start < tekst.size() && tekst[start] == u' ')
        ++start;
    // Only U+0020 splits, so a number grouped with no-break spaces stays whole in the figure.
    const qsizetype space = tekst.indexOf(u' ', start);
    if (space < 0)
        return {tekst.mid(start), std::nullopt};
    QString unit = tekst.mid(space + 1);
    return {tekst.mid(start, space - start), unit.isEmpty() ? std::nullopt : std::optional{unit}};
}

RwFan rwFan(int count, double szer)
{
    if (count <= 0)
        return {0, 92};
    double step = 0;
    // Cards are 92 wide. Five in a width of 300 get a step of 52 and fill it exactly; in 150 the
    // step is held at 18 and the fan takes 164, more than it was given. One card skips the
    // division, which would be by zero.
    if (count >= 2)
        step = std::min(66.0, std::max(18.0, (szer - 92) / (count - 1)));
    return {step, (count - 1) * step + 92};
}

double rwFanTilt(int position)
{
    static constexpr std::array<double, 6> tilts{-3.0, 2.2, -1.2, 3.0, -2.4, 1.4};
    // The remainder of a negative number is negative in C++, so 6 is added: position -1 becomes 5
    // and tilts by 1.4.
    return tilts[std::size_t(((position % 6) + 6) % 6)];
}

std::optional<double> rwUploadFraction(const RwPaczka& paczka)
{
    if (paczka.stan != u"wgrywa" || !(paczka.waga > 0))
        return std::nullopt;
    const double share = paczka.wgrane.value_or(0) / paczka.waga;
    return std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
}

std::optional<QString> rwStorageLabel(const std::optional<QString>& magazyn)
{
    if (!magazyn)
        return std::nullopt;
    // The match is exact and case-sensitive; every other text, even an empty one, gets the disk
    // label.
    return *magazyn == u"s3" ? QStringLiteral("S3") : tx("dysk");
}

QVariantMap rwPaczkaMap(const RwPaczka& paczka)
{
    // The count of things stays a whole number, exact over the whole 64-bit range.
    QVariantMap map{{QStringLiteral("waga"), paczka.waga},
                    {QStringLiteral("rzeczy"), qlonglong(paczka.rzeczy)},
                    {QStringLiteral("droga"), paczka.droga},
                    {QStringLiteral("wiek"), paczka.wiek}};
    if (paczka.wgrane)
        map.insert(QStringLiteral("wgrane"), *paczka.wgrane);
    if (paczka.stan)
        map.insert(QStringLiteral("stan"), *paczka.stan);
    if (paczka.magazyn)
        map.insert(QStringLiteral("magazyn"), *paczka.magazyn);
    return map;
}

std::int64_t rwCountSum(std::int64_t a, std::int64_t b)
{
    try {
        return checkedAdd(a, b);
    } catch (const ArithmeticError&) {
        // Only two counts of one sign overflow, so the sign of either says which end was passed.
        return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
}

QString rwTrimmedSpaces(QStringView text)
{
    // Spaces are the separators of Unicode's category Zs; every one of them is a single UTF-16 unit.
    return trimmed(text, [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; });
}

QString rwTrimmedBlanks(QStringView text)
{
    return trimmed(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}

bool rwReasonReady(QStringView powod)
{
    // Counts graphemes, not UTF-16 units, so a letter with a combining accent is one character. "
    // ab " has two and is not ready.
    return Text::graphemeCount(rwTrimmedSpaces(powod)) >= 3;
}

} // namespace plivok
