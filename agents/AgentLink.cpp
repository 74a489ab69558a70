/*
 * Converts a pairing offer between its link text and a checked AgentLink. Reading goes from the
 * URL's "c" item through base64url and JSON into Raw, whose plain fields are then checked one by
 * one before an AgentLink is built. Writing takes the same way back through Raw, and the JSON
 * codec stores a link as that URL, so a stored link passes the same checks when it is loaded.
 */
#include "agents/AgentLink.h"

#include "base/Base64Url.h"
#include "kit/identity/CardJson.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/identity/ServerUrl.h"

namespace plivok {

namespace {

struct Raw {
    int v = 0;
    QString id;
    QString name;
    QString pub;
    QString server;
    QString box;
    QString key;
    std::int64_t exp = 0;

    static auto json()
    {
        return Json::fields(Json::field("v", &Raw::v), Json::field("id", &Raw::id), Json::field("name", &Raw::name),
                            Json::field("pub", &Raw::pub), Json::field("server", &Raw::server),
                            Json::field("box", &Raw::box), Json::field("key", &Raw::key),
                            Json::field("exp", &Raw::exp));
    }
};

std::optional<Raw> rawOf(QStringView payload)
{
    // Bad base64 and JSON that does not fit Raw end alike as nullopt, so read needs no exception
    // handling of its own.
    try {
        const auto bytes = Base64Url::decodeLenient(payload);
        if (!bytes)
            return std::nullopt;
        return Json::decode<Raw>(*bytes);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

AgentLink::AgentLink(QString id, QString name, const Key32& pub, UrlText server, QString box, QString key, UnixTime exp)
    : id(std::move(id)),
      name(std::move(name)),
      pub(pub),
      server(std::move(server)),
      box(std::move(box)),
      key(std::move(key)),
      exp(exp)
{
}

std::optional<AgentLink> AgentLink::read(const UrlText& url, bool allowInsecureLocalhost)
{
    if (url.scheme().value_or(QString()).toLower() != u"vesmarick"
        || url.host().value_or(QString()).toLower() != u"agent")
        return std::nullopt;
    std::optional<QString> payload;
    // The first "c" decides; a later one is not looked at, even when the first turns out to be
    // unusable.
    for (const auto& item : url.queryItems()) {
        if (item.name == u"c") {
            payload = item.value;
            break;
        }
    }
    // Measured before decoding, so an overlong payload costs no base64 or JSON work.
    if (!payload || payload->toUtf8().size() > maxPayload)
        return std::nullopt;
    const auto raw = rawOf(*payload);
    if (!raw || raw->v != 1)
        return std::nullopt;
    const auto pub = Base64Url::decode(raw->pub, 32);
    // Ties the id to the key: a link cannot carry one agent's id with another's public key.
    if (!pub || DeviceIdentity::shortID(*pub) != raw->id)
        return std::nullopt;
    // A name that cleaning would change is refused, not repaired, so the name kept is exactly the
    // one in the link.
    if (raw->name.isEmpty() || DeviceCard::cleanName(raw->name, DeviceKind::agent) != raw->name)
        return std::nullopt;
    const auto server = UrlText::parse(raw->server);
    if (!server || !isAcceptableServerURL(*server, allowInsecureLocalhost))
        return std::nullopt;
    if (raw->box.toUtf8().size() != 22 || !CardJson::isBox(raw->box) || !CardJson::isStrict(raw->key, 32))
        return std::nullopt;
    // key32 is dereferenced untested because pub was decoded as 32 bytes above.
    return AgentLink{raw->id, raw->name, *key32(*pub), *server, raw->box, raw->key, UnixTime{double(raw->exp)}};
}

std::optional<AgentLink> AgentLink::read(const UrlText& url)
{
    return read(url, insecureLocalhostAllowedByDefault());
}

UrlText AgentLink::url() const
{
    // The values are matched to Raw's fields by position, so this order must follow the
    // declaration there.
    const Raw raw{v,
                  id,
                  name,
                  Base64Url::encode(std::span<const std::uint8_t>(pub)),
                  server.text(),
                  box,
                  key,
                  exp.truncatedSeconds()};
    const QByteArray json = Json::encode(raw, Json::Options{.sortedKeys = true});
    return *UrlText::parse(QStringLiteral("vesmarick://agent?c=") + Base64Url::encode(json));
}

bool AgentLink::isExpired(WallTime now) const
{
    // The second of exp itself still counts: with exp 100, a time of 100 is in time and 100.5 is
    // not.
    return UnixTime::from(now) > exp;
}

// Expiry is not tested here, so a pairing stored with its link can still be loaded, and undone,
// after the offer has ended.
AgentLink Json::Codec<AgentLink>::read(const Value& value, Reader& reader)
{
    const QString text = Codec<QString>::read(value, reader);
    const auto url = UrlText::parse(text);
    const auto link = url ? AgentLink::read(*url, CardJson::allowsLocalhost(reader)) : std::nullopt;
    // fail has to leave by an exception, since the return below dereferences link.
    if (!link)
        reader.fail(JsonError::Case::corrupted, QStringLiteral("zły link agenta"));
    return *link;
}

Json::Value Json::Codec<AgentLink>::write(const AgentLink& link, const Writer& writer)
{
    return Codec<QString>::write(link.url().text(), writer);
}

} // namespace plivok
