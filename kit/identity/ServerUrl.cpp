/*
 * Applies the rule for server URLs and holds the process-wide localhost default. The rule does not
 * read that default; a caller has to pass the allowance in.
 */
#include "kit/identity/ServerUrl.h"

namespace plivok {

bool isAcceptableServerURL(const UrlText& url, bool allowInsecureLocalhost)
{
    const auto scheme = url.scheme();
    const auto host = url.host();
    if (!scheme || !host || host->isEmpty())
        return false;
    if (url.userInfo() || url.query() || url.fragment())
        return false;
    const QString lowerScheme = scheme->toLower();
    if (lowerScheme == u"https")
        return true;
    if (lowerScheme == u"http" && allowInsecureLocalhost) {
        const QString lowerHost = host->toLower();
        // Whole-host comparison, so a name that merely starts with localhost is refused.
        return lowerHost == u"localhost" || lowerHost == u"127.0.0.1";
    }
    return false;
}

} // namespace plivok

#include <atomic>

namespace plivok {

namespace {
std::atomic<bool> localhostByDefault{false};
}

bool insecureLocalhostAllowedByDefault()
{
    // Relaxed order is enough for a lone flag that publishes no other data.
    return localhostByDefault.load(std::memory_order_relaxed);
}

void allowInsecureLocalhostByDefault(bool allowed)
{
    localhostByDefault.store(allowed, std::memory_order_relaxed);
}

} // namespace plivok
