/*
 * Chooses the texts and the button state for the @name screens. Handle::parse decides both in
 * actionTitle and in canSubmit whether the typed text is a name, so the two agree. Dates are
 * formatted through ICU by dayText, which nextChangeText puts into a sentence and errorText reuses
 * when a change is refused as too soon.
 */
#include "kit/ownid/HandleText.h"

#include "base/Language.h"
#include "base/Strings.h"
#include "kit/ownid/NameDirectoryError.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <chrono>
#include <memory>

namespace plivok {

namespace {

QString invalidCharacters()
{
    return tx("Tylko litery a-z, cyfry, kropka i _");
}

// Both sides hold UTF-16 units. The length is passed because ICU's buffer need not end in a zero.
QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString HandleText::status(const NameCheck& check)
{
    switch (check.which) {
    case NameCheck::Case::problem:
        return check.problem == Handle::Problem::length ? tx("Od 3 do 20 znaków") : invalidCharacters();
    case NameCheck::Case::empty:
    case NameCheck::Case::checking:
        return QStringLiteral("");
    case NameCheck::Case::free:
        return tx("Wolna");
    case NameCheck::Case::taken:
        return tx("Zajęta");
    case NameCheck::Case::offline:
        return tx("Nie da się teraz sprawdzić");
    }
    return {};
}

QString HandleText::actionTitle(QStringView typed, const std::optional<QString>& current)
{
    if (const auto handle = Handle::parse(typed))
        return current ? tx("Zmień na @%@", *handle) : tx("Weź @%@", *handle);
    return current ? tx("Zmień nazwę") : tx("Weź nazwę");
}

bool HandleText::canSubmit(const NameCheck& check, bool busy, bool held, QStringView typed,
                           const std::optional<QString>& current)
{
    // A free verdict is not enough: the typed text is parsed again and compared in its parsed
    // form. Without a current name, any valid handle differs from it.
    if (check.which != NameCheck::Case::free || busy || held)
        return false;
    const auto handle = Handle::parse(typed);
    return handle && handle != current;
}

QString HandleText::dayText(WallTime date, const icu::TimeZone& zone)
{
    const icu::Locale locale = Language::locale();
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator{
        icu::DateTimePatternGenerator::createInstance(locale, status)};
    // The generator may be null after a failure, so this check must come before its use.
    if (U_FAILURE(status))
        return {};
    // "dMMMM" only names the wanted fields; ICU picks their order and the month's form for the
    // locale.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"dMMMM"), status);
    icu::SimpleDateFormat format{pattern, locale, status};
    if (U_FAILURE(status))
        return {};
    // One instant can fall on different days in two zones, so the caller's zone is set before
    // formatting.
    format.setTimeZone(zone);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format.format(UDate(millis), text);
    return fromIcu(text);
}

QString HandleText::nextChangeText(WallTime date, const icu::TimeZone& zone)
{
    return tx("Nazwę zmienisz znowu %@.", dayText(date, zone));
}

QString HandleText::errorText(const std::exception_ptr& error, const std::optional<WallTime>& nextChange,
                              const icu::TimeZone& zone)
{
    using Case = NameDirectoryError::Case;
    // Rethrowing is how the type behind an exception_ptr is read. A null pointer skips it and ends
    // at the general sentence.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const NameDirectoryError& refused) {
        switch (refused.which()) {
        case Case::taken:
            return tx("Zajęta");
        case Case::rateLimited:
            return tx("Za dużo prób. Spróbuj za chwilę.");
        case Case::tooSoon:
            return nextChange ? nextChangeText(*nextChange, zone) : tx("Za wcześnie na zmianę nazwy.");
        case Case::hasName:
            return tx("To konto ma już inną nazwę.");
        case Case::badName:
            return invalidCharacters();
        case Case::stale:
        case Case::notFound:
        case Case::unavailable:
            break;
        }
    } catch (...) {
    }
    return tx("Nie udało się. Spróbuj za chwilę.");
}

} // namespace plivok
