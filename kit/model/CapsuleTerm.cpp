/*
 * Builds, names and checks capsule terms. The make function and the two date getters convert
 * between UnixTime and the plain seconds that are stored, while jsonRefusal holds the rules a term
 * must meet, the id's included.
 */
#include "kit/model/CapsuleTerm.h"

#include <QUuid>

#include <cmath>

namespace plivok {

CapsuleTerm CapsuleTerm::make(QString capsule, std::optional<UnixTime> at, bool sit, std::int64_t index,
                              std::int64_t count, std::optional<UnixTime> since)
{
    CapsuleTerm term;
    term.capsule = std::move(capsule);
    if (at)
        term.at = at->seconds;
    term.sit = sit;
    term.index = index;
    term.count = count;
    if (since)
        term.since = since->seconds;
    return term;
}

std::optional<UnixTime> CapsuleTerm::atDate() const
{
    if (!at)
        return std::nullopt;
    return UnixTime{*at};
}

std::optional<UnixTime> CapsuleTerm::sinceDate() const
{
    if (!since)
        return std::nullopt;
    return UnixTime{*since};
}

QString CapsuleTerm::newID()
{
    // Id128 writes the UUID without braces or hyphens, so the result passes isValidID.
    return QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128));
}

bool CapsuleTerm::isValidID(QStringView id)
{
    // An id made only of these ASCII characters has one character per code unit, so the length in
    // code units is the count of user-perceived characters.
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<Json::Refusal> CapsuleTerm::jsonRefusal() const
{
    // NaN and infinity are ruled out along with zero and negative times. A term with sit set
    // passes whatever its time is, since timed only matters without it. The index counts from 0:
    // with a count of 3, index 2 passes and 3 is refused.
    const bool timed = at && std::isfinite(*at) && *at > 0;
    const bool valid =
        isValidID(capsule) && index >= 0 && count >= 1 && count <= maxCount && index < count && (sit || timed);
    if (!valid)
        return Json::Refusal{"capsule", QStringLiteral("capsule term out of range")};
    return std::nullopt;
}

} // namespace plivok
