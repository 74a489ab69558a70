#pragma once

#include "base/UnixTime.h"
#include "kit/relay/Lifetimes.h"

#include <QString>

#include <optional>

namespace plivok {

/// When a web share stops being there, in words. Reads no clock: the caller says what time it is.
class ShareExpiry {
public:
    /// The countdown shows only while at most this many seconds are left.
    static constexpr double countdownWindow = 3600;

    /// "Wygasa 1 h po wgraniu": a lifetime chosen before the upload, counted from its end.
    [[nodiscard]] static QString text(ShareTTL ttl);
    /// "Wygasa za 12 min", minutes rounded up; nothing once it has expired or while over an hour is left.
    [[nodiscard]] static std::optional<QString> countdown(UnixTime expiry, UnixTime now);
    /// The latest instant at or before `now` a whole number of minutes before the expiry, from which the
    /// countdown changes every 60 seconds; the expiry itself once that has passed.
    [[nodiscard]] static UnixTime stepStart(UnixTime expiry, UnixTime now);
};

} // namespace plivok
