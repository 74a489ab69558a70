#pragma once

#include "base/Json.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace plivok {

/// How long a web share lives, in seconds.
enum class ShareTTL : std::int64_t {
    fiveMinutes = 300,
    tenMinutes = 600,
    halfHour = 1800,
    hour = 3600,
    twoHours = 7200,
    threeHours = 10800,
    sixHours = 21600,
    twelveHours = 43200,
    day = 86400,
};

/// How long an upload link's poster lives, in seconds.
enum class LinkTTL : std::int64_t { hour = 3600, day = 86400, week = 604800 };

struct Lifetimes {
    static constexpr std::array allShareTTLs{ShareTTL::fiveMinutes, ShareTTL::tenMinutes,  ShareTTL::halfHour,
                                             ShareTTL::hour,        ShareTTL::twoHours,    ShareTTL::threeHours,
                                             ShareTTL::sixHours,    ShareTTL::twelveHours, ShareTTL::day};
    /// What a relay that names no lifetimes is taken to offer.
    static constexpr std::array defaultShareTTLs{ShareTTL::tenMinutes, ShareTTL::hour, ShareTTL::day};
    static constexpr std::array allLinkTTLs{LinkTTL::hour, LinkTTL::day, LinkTTL::week};

    [[nodiscard]] static constexpr std::int64_t seconds(ShareTTL ttl) { return std::int64_t(ttl); }
    [[nodiscard]] static constexpr std::int64_t seconds(LinkTTL ttl) { return std::int64_t(ttl); }
    [[nodiscard]] static std::optional<ShareTTL> shareTTL(std::int64_t seconds);
    [[nodiscard]] static std::optional<LinkTTL> linkTTL(std::int64_t seconds);
    /// The short label, such as "30 min" or "24 h".
    [[nodiscard]] static QString label(ShareTTL ttl);
};

} // namespace plivok

/// A link lifetime is written as its seconds; other numbers are refused.
template <>
struct plivok::Json::Codec<plivok::LinkTTL> {
    static LinkTTL read(const Value& value, Reader& reader);
    static Value write(LinkTTL item, const Writer&) { return Lifetimes::seconds(item); }
};
