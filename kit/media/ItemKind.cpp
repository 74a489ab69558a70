/*
 * Converts item kinds to their texts and back through one table, so both directions agree; a kind
 * without a row gives an empty string, an unknown text gives nothing.
 */
#include "kit/media/ItemKind.h"

#include <array>
#include <utility>

namespace plivok {

namespace {

// A new enumerator needs a row here and a larger array size.
constexpr std::array<std::pair<ItemKind, const char*>, 9> kinds{{
    {ItemKind::photo, "photo"},
    {ItemKind::video, "video"},
    {ItemKind::file, "file"},
    {ItemKind::text, "text"},
    {ItemKind::request, "request"},
    {ItemKind::card, "card"},
    {ItemKind::agentHello, "agent-hello"},
    {ItemKind::hold, "hold"},
    {ItemKind::ask, "ask"},
}};

} // namespace

QString toText(ItemKind kind)
{
    for (const auto& [each, text] : kinds)
        if (each == kind)
            return QString::fromLatin1(text);
    return {};
}

std::optional<ItemKind> itemKindFromText(QStringView text)
{
    // Case counts: "Photo" finds nothing.
    for (const auto& [each, raw] : kinds)
        if (text == QLatin1StringView(raw))
            return each;
    return std::nullopt;
}

} // namespace plivok
