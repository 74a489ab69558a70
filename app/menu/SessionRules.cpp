/*
 * Puts a session into words: its tool, folder, age, state and menu entries, along with the timing
 * of the blinking cursor. The functions keep no state and take the current time as an argument, so
 * one `now` can serve a whole list. Lists and ages are worded by ICU in the interface language,
 * with a fallback when it reports an error.
 */
#include "app/menu/SessionRules.h"

#include "base/Language.h"
#include "base/PolishText.h"
#include "base/Strings.h"

#include <QUrl>

#include <unicode/listformatter.h>
#include <unicode/reldatefmt.h>

#include <cmath>
#include <memory>

namespace plivok::SessionRules {

namespace {

// Both sides hold UTF-16, so the units are copied as they are, without conversion.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

/// The folder's own name, also when its path ends in a slash.
QString folderName(const QString& folder)
{
    // Empty parts are skipped: "/work/app/" gives "app", while "/" leaves no part and is returned
    // whole.
    const auto parts = folder.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? folder : parts.last();
}

/// The link's host, as the web-page entry names it; the link itself when it names none.
QString linkPlace(const QString& link)
{
    // A link without a scheme parses as a relative path and has no host, so it is shown as it
    // stands.
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url.host() : link;
}

} // namespace

QString toolName(const PlivSession& session)
{
    return shortName(session.tool());
}

QString detail(const PlivSession& session, WallTime now)
{
    const QString folder = folderName(session.folder);
    return tx("%@ · %@", session.isCodex() ? shortName(CodeAgent::codex) + QStringLiteral(" · ") + folder : folder,
              age(session.date, now));
}

QString age(ReferenceTime date, WallTime now)
{
    // Negative for the past, positive for a date ahead; the sign stays in the offset and tells ICU
    // the direction.
    const double seconds = date.seconds - ReferenceTime::from(now).seconds;
    const double span = std::abs(seconds);
    struct Unit {
        double size;
        URelativeDateTimeUnit unit;
    };
    // Largest first, as the first unit that fits wins. 90 seconds ago gives -90: it reaches the
    // minute, and -1.5 is cut to -1, one minute ago. 45 days likewise make one month, counted as
    // 30 days.
    static constexpr Unit units[] = {
        {365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH}, {7 * 86400.0, UDAT_REL_UNIT_WEEK},
        {86400.0, UDAT_REL_UNIT_DAY},        {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE},
    };
    // Stands when no unit below fits, that is under a minute.
    double offset = std::trunc(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const auto& [size, named] : units)
        if (span >= size) {
            offset = std::trunc(seconds / size);
            unit = named;
            break;
        }
    // ICU calls do nothing once `status` holds an error, so one check at the end covers both the
    // constructor and the formatting.
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter format(Language::locale(), nullptr, UDAT_STYLE_SHORT,
                                                UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    // Cutting -0.4 leaves a negative zero, which equals 0 and is replaced here by one without a
    // sign.
    format.format(offset == 0 ? 0.0 : offset, unit, text, status);
    return U_SUCCESS(status) ? fromIcu(text) : QString();
}

QString stateWord(SessionRowState state)
{
    switch (state) {
    case SessionRowState::working:
        return tx("Pracuje");
    case SessionRowState::ready:
        return tx("Gotowa");
    case SessionRowState::inApp:
        return {};
    case SessionRowState::failed:
        return tx("Nie ruszyła");
    }
    return {};
}

QString stateName(SessionRowState state)
{
    // Indexed by the enumerator's value: the order has to follow `SessionRowState`, and a new
    // state needs a name here.
    static constexpr const char* names[] = {"working", "ready", "inApp", "failed"};
    return QString::fromLatin1(names[int(state)]);
}

QString agentNames(std::span<const CodeAgent> installed)
{
    if (installed.empty())
        return shortName(CodeAgent::claude);
    std::vector<icu::UnicodeString> names;
    for (const auto agent : installed)
        names.push_back(toIcu(shortName(agent)));
    UErrorCode status = U_ZERO_ERROR;
    // The caller owns the created formatter, and it is null on failure.
    const std::unique_ptr<icu::ListFormatter> list{
        icu::ListFormatter::createInstance(Language::locale(), ULISTFMT_TYPE_OR, ULISTFMT_WIDTH_WIDE, status)};
    icu::UnicodeString text;
    if (list)
        list->format(names.data(), int32_t(names.size()), text, status);
    // `front` is valid because the empty list returned above.
    if (!list || U_FAILURE(status))
        return shortName(installed.front());
    return fromIcu(text);
}

QString emptyHint(std::span<const CodeAgent> installed)
{
    return PolishText::typeset(
        tx("Dopisz prompt do zdjęcia na iPhonie, a %@ zacznie tu pracę.", agentNames(installed)));
}

Cursor cursor(WallTime now, bool reduceMotion)
{
    if (reduceMotion)
        return {true, std::nullopt};
    // Counted from the same instant on every cursor, so that all blink together.
    const auto since = std::chrono::duration<double>(ReferenceTime::from(now).seconds);
    // With a blink of 530 ms, 1.325 s make 2.5 periods: two are whole, an even number, so the
    // cursor is lit, and the half left is 265 ms.
    const double periods = since / blink;
    const auto whole = std::floor(periods);
    const auto left = std::chrono::duration_cast<Duration>((whole + 1 - periods) * blink);
    // At least a millisecond, so that rounding at the edge of a period cannot yield a wait of zero
    // and a timer that spins.
    return {std::fmod(whole, 2.0) == 0, std::max(left, Duration{std::chrono::milliseconds{1}})};
}

std::vector<Entry> menu(const PlivSession& session, SessionRowState state)
{
    using A = Entry::Action;
    std::vector<Entry> entries;
    // A failed session offers no opening in its tool, but keeps its link, if it has one, its
    // folder and its removal.
    if (state != SessionRowState::failed)
        entries.push_back({A::open, tx("Otwórz w %@", toolName(session))});
    if (session.link)
        entries.push_back({A::openLink, tx("Otwórz na %@", linkPlace(*session.link))});
    entries.push_back({A::revealFolder, tx("Pokaż folder w Finderze")});
    entries.push_back({A::separator, {}});
    entries.push_back({A::remove, tx("Usuń z listy")});
    return entries;
}

} // namespace plivok::SessionRules
