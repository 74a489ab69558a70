/*
 * Holds what the last search by @name gave and whether one is running, and calls `changed` only
 * when a setter really alters one of them. The static helpers choose the text for a failed search
 * and cut typed input down to what the field may hold.
 */
#include "app/people/FindState.h"

#include "base/Strings.h"
#include "kit/ownid/NameDirectoryError.h"

namespace plivok {

void FindState::setResult(std::optional<Result> result)
{
    if (result == result_)
        return;
    result_ = std::move(result);
    changed();
}

void FindState::setSearching(bool searching)
{
    if (searching == searching_)
        return;
    searching_ = searching;
    changed();
}

std::optional<DeviceCard> FindState::foundCard() const
{
    if (result_ && result_->which == Result::Case::card)
        return result_->card;
    return std::nullopt;
}

QString FindState::noSuchName()
{
    return tx("Nie ma takiej nazwy.");
}

QString FindState::chooseOwnName()
{
    return tx("Najpierw wybierz swoją @nazwę");
}

QString FindState::errorText(const std::exception_ptr& error)
{
    using Case = NameDirectoryError::Case;
    // An exception_ptr can be looked into only by rethrowing it. A null one throws nothing and,
    // like an error of another type, ends at the general text below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const NameDirectoryError& refused) {
        switch (refused.which()) {
        case Case::rateLimited:
            return tx("Za dużo prób. Spróbuj za chwilę.");
        case Case::badName:
        case Case::notFound:
            return noSuchName();
        default:
            break;
        }
    } catch (...) {
    }
    return tx("Nie udało się. Spróbuj za chwilę.");
}

QString FindState::cleaned(QStringView typed)
{
    QString kept;
    for (const QChar c : typed.toString().toLower()) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_';
        // Characters that aren't allowed don't count towards the limit: "@Jan K" is kept as
        // "jank".
        if (allowed && kept.size() < maxTyped)
            kept.append(c);
    }
    return kept;
}

} // namespace plivok
