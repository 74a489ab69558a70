#include "kit/shares/ShareExpiry.h"

#include "base/Strings.h"

#include <cmath>

namespace plivok {

namespace {

std::int64_t minutesLeft(double remaining)
{
    return std::int64_t(std::ceil(remaining / 60));
}

} // namespace

QString ShareExpiry::text(ShareTTL ttl)
{
    return tx("Wygasa %@ po wgraniu", Lifetimes::label(ttl));
}

std::optional<QString> ShareExpiry::countdown(UnixTime expiry, UnixTime now)
{
    const double remaining = expiry.seconds - now.seconds;
    if (!(remaining > 0) || remaining > countdownWindow)
        return std::nullopt;
    // The number and its unit are joined by a no-break space, so a line never parts them.
    return tx("Wygasa za %lld min", minutesLeft(remaining));
}

UnixTime ShareExpiry::stepStart(UnixTime expiry, UnixTime now)
{
    const double remaining = expiry.seconds - now.seconds;
    if (!(remaining > 0))
        return expiry;
    return UnixTime{expiry.seconds - 60.0 * double(minutesLeft(remaining))};
}

} // namespace plivok
