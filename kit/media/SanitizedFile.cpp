/*
 * Translates sanitize routes to and from their exchanged texts through one table, so both
 * directions agree.
 */
#include "kit/media/SanitizedFile.h"

#include <array>
#include <utility>

namespace plivok {

namespace {
// A new route needs a row here and a larger count; without a row its text would be empty.
constexpr std::array<std::pair<SanitizeRoute, const char*>, 5> routes{{
    {SanitizeRoute::untouched, "untouched"},
    {SanitizeRoute::inPlace, "inPlace"},
    {SanitizeRoute::imageIO, "imageIO"},
    {SanitizeRoute::passthrough, "passthrough"},
    {SanitizeRoute::reencoded, "reencoded"},
}};
} // namespace

QString toText(SanitizeRoute route)
{
    for (const auto& [each, text] : routes)
        if (each == route)
            return QString::fromLatin1(text);
    return {};
}

// The match is exact, case included.
std::optional<SanitizeRoute> sanitizeRouteFromText(QStringView text)
{
    for (const auto& [each, raw] : routes)
        if (text == QLatin1StringView(raw))
            return each;
    return std::nullopt;
}

} // namespace plivok
