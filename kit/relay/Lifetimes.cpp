/*
 * Maps raw second counts to the fixed share and link lifetimes, and share lifetimes to short
 * labels. A number counts only if it equals a listed value exactly, so 3600 gives the hour and
 * 3601 gives an empty optional. JSON reading of a link lifetime goes through the same lookup, so
 * both accept the same numbers.
 */
#include "kit/relay/Lifetimes.h"

#include <algorithm>

namespace plivok {

std::optional<ShareTTL> Lifetimes::shareTTL(std::int64_t seconds)
{
    // The cast is defined for every 64-bit number because the enum has a fixed underlying type;
    // the search then decides whether that number is one of the enumerators.
    const auto found = std::ranges::find(allShareTTLs, ShareTTL(seconds));
    return found == allShareTTLs.end() ? std::nullopt : std::optional(*found);
}

std::optional<LinkTTL> Lifetimes::linkTTL(std::int64_t seconds)
{
    const auto found = std::ranges::find(allLinkTTLs, LinkTTL(seconds));
    return found == allLinkTTLs.end() ? std::nullopt : std::optional(*found);
}

QString Lifetimes::label(ShareTTL ttl)
{
    switch (ttl) {
    case ShareTTL::fiveMinutes:
        return QStringLiteral("5 min");
    case ShareTTL::tenMinutes:
        return QStringLiteral("10 min");
    case ShareTTL::halfHour:
        return QStringLiteral("30 min");
    case ShareTTL::hour:
        return QStringLiteral("1 h");
    case ShareTTL::twoHours:
        return QStringLiteral("2 h");
    case ShareTTL::threeHours:
        return QStringLiteral("3 h");
    case ShareTTL::sixHours:
        return QStringLiteral("6 h");
    case ShareTTL::twelveHours:
        return QStringLiteral("12 h");
    case ShareTTL::day:
        return QStringLiteral("24 h");
    }
    return {};
}

} // namespace plivok

plivok::LinkTTL plivok::Json::Codec<plivok::LinkTTL>::read(const Value& value, Reader& reader)
{
    const auto ttl = Lifetimes::linkTTL(Codec<std::int64_t>::read(value, reader));
    if (!ttl)
        reader.fail(JsonError::Case::corrupted, QStringLiteral("not a link lifetime"));
    return *ttl;
}
