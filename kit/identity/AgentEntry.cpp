/*
 * Reads and writes agent records as JSON and turns them into device cards. Reading checks each
 * field in turn and ends in a JsonError at the first that does not hold, so an entry is returned
 * only when the whole record passed. Writing does no checks.
 */
#include "kit/identity/AgentEntry.h"

#include "kit/identity/CardJson.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/DeviceIdentity.h"

namespace plivok {

namespace {

[[noreturn]] void badEntry(Json::Reader& reader)
{
    reader.fail(JsonError::Case::corrupted, QStringLiteral("zły wpis agenta"));
}

UnixTime readSeconds(const Json::Value& value, Json::Reader& reader)
{
    return {double(Json::Codec<std::int64_t>::read(value, reader))};
}

// Drops the fraction, so 12.9 is written as 12 and an entry with a fractional time does not
// compare equal after a round trip.
std::int64_t wholeSeconds(UnixTime time)
{
    return time.truncatedSeconds();
}

} // namespace

// Stores the values as given: the id is not compared with the key and the name is not cleaned,
// unlike on reading. v keeps its default of 1.
AgentEntry::AgentEntry(QString id, QString name, const Key32& pub, UrlText server, QString box, QString key,
                       QString post, QString seed, QString by, UnixTime at, std::optional<UnixTime> removed)
    : id(std::move(id)),
      name(std::move(name)),
      pub(pub),
      server(std::move(server)),
      box(std::move(box)),
      key(std::move(key)),
      post(std::move(post)),
      seed(std::move(seed)),
      by(std::move(by)),
      at(at),
      removed(removed)
{
}

// The card's constructor derives the id from pub again and cleans the name, so neither is copied
// from the entry as it stands.
DeviceCard AgentEntry::card() const
{
    return {pub, DeviceKind::agent, name, server, box, post};
}

AgentEntry Json::Codec<AgentEntry>::read(const Value& value, Reader& reader)
{
    using CardJson::required;
    using CardJson::text;
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    AgentEntry entry;
    entry.v = Codec<int>::read(required(value, "v", reader), reader);
    entry.id = text(required(value, "id", reader), reader);
    // Cleaning happens on every read, so the name in memory can differ from the stored text; an
    // empty one becomes the agent kind's word.
    entry.name = DeviceCard::cleanName(text(required(value, "name", reader), reader), DeviceKind::agent);
    if (entry.v != 1)
        badEntry(reader);
    const auto pub = Base64Url::decode(text(required(value, "pub", reader), reader), 32);
    if (!pub)
        badEntry(reader);
    // The dereference relies on the decode above having yielded exactly 32 bytes.
    entry.pub = *key32(*pub);
    // The id is redundant with the key; a record where the two disagree is refused rather than
    // repaired.
    if (entry.id != DeviceIdentity::shortID(*pub))
        badEntry(reader);
    entry.server = Codec<UrlText>::read(required(value, "server", reader), reader);
    entry.box = text(required(value, "box", reader), reader);
    entry.key = text(required(value, "key", reader), reader);
    entry.post = text(required(value, "post", reader), reader);
    entry.seed = text(required(value, "seed", reader), reader);
    entry.by = text(required(value, "by", reader), reader);
    // Agents are never reached over plain http, whatever the document allows.
    if (!isAcceptableServerURL(entry.server, insecureLocalhostAllowedByDefault()) || !CardJson::isBox(entry.box)
        || entry.by.isEmpty() || !CardJson::isStrict(entry.key, 32) || !CardJson::isStrict(entry.post, 32)
        || !CardJson::isStrict(entry.seed, 32))
        badEntry(reader);
    entry.at = readSeconds(required(value, "at", reader), reader);
    // A JSON null counts as absent here, so it leaves the agent connected.
    if (const Value* removed = CardJson::member(value, "removed"))
        entry.removed = readSeconds(*removed, reader);
    return entry;
}

Json::Value Json::Codec<AgentEntry>::write(const AgentEntry& entry, const Writer& writer)
{
    Value object = Value::object();
    object["v"] = entry.v;
    object["id"] = entry.id.toStdString();
    object["name"] = entry.name.toStdString();
    object["pub"] = Codec<Key32>::write(entry.pub, writer);
    object["server"] = entry.server.text().toStdString();
    object["box"] = entry.box.toStdString();
    object["key"] = entry.key.toStdString();
    object["post"] = entry.post.toStdString();
    object["seed"] = entry.seed.toStdString();
    object["by"] = entry.by.toStdString();
    object["at"] = wholeSeconds(entry.at);
    // The member is left out, not written as null, while the agent is still connected.
    if (entry.removed)
        object["removed"] = wholeSeconds(*entry.removed);
    return object;
}

} // namespace plivok
