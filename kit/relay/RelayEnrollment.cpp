/*
 * Turns link text into a relay server and token, or into nothing. fromText parses the text and
 * hands the link to fromLink, which checks its scheme and host, picks the two items, then parses
 * and vets the server as a URL of its own.
 */
#include "kit/relay/RelayEnrollment.h"

#include "base/Text.h"

#include <QUrl>

namespace plivok {

namespace {

/// The first item named exactly `name`, with or without a value.
const UrlText::QueryItem* firstItem(const std::vector<UrlText::QueryItem>& items, QStringView name)
{
    for (const auto& item : items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// Case does not matter in the scheme, so "HTTPS" passes; a host that is missing, or empty once
// decoded, does not.
bool isAcceptableServer(const UrlText& server)
{
    const auto scheme = server.scheme();
    const auto host = server.host();
    if (!scheme || !host || Text::lowercased(*scheme) != u"https")
        return false;
    // The host is read as written, so escapes are undone before looking for invisible characters.
    const QString shown = Text::lowercased(QUrl::fromPercentEncoding(host->toUtf8()));
    return !shown.isEmpty() && Text::removingControlCharacters(shown) == shown;
}

} // namespace

std::optional<RelayEnrollment> RelayEnrollment::fromText(QStringView text)
{
    const auto link = UrlText::parse(Text::trimmed(text));
    if (!link)
        return std::nullopt;
    return fromLink(*link);
}

std::optional<RelayEnrollment> RelayEnrollment::fromLink(const UrlText& link)
{
    const auto scheme = link.scheme();
    const auto host = link.host();
    if (!scheme || !host || Text::lowercased(*scheme) != u"vesmarick" || Text::lowercased(*host) != u"relay")
        return std::nullopt;
    const auto items = link.queryItems();
    // Both pointers reach into `items`, so it must stay a named local until the token has been
    // copied out. The first match decides even without a value: "?u&u=x&t=1" is refused, not read
    // from the second "u".
    const auto* server = firstItem(items, u"u");
    const auto* token = firstItem(items, u"t");
    if (!server || !server->value || !token || !token->value || token->value->isEmpty())
        return std::nullopt;
    auto url = UrlText::parse(*server->value);
    if (!url || !isAcceptableServer(*url))
        return std::nullopt;
    return RelayEnrollment{std::move(*url), *token->value};
}

} // namespace plivok
