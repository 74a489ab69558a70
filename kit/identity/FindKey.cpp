/*
 * Converts a find key to and from a JSON object with three text members. Reading checks each value
 * through the CardJson helpers, while writing copies the fields as they are.
 */
#include "kit/identity/FindKey.h"

#include "kit/identity/CardJson.h"

namespace plivok {

FindKey Json::Codec<FindKey>::read(const Value& value, Reader& reader)
{
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    FindKey key;
    key.post = CardJson::text(CardJson::required(value, "post", reader), reader);
    key.box = CardJson::text(CardJson::required(value, "box", reader), reader);
    // The 32 matches the random bytes InviteKey::make encodes into a post.
    if (!CardJson::isStrict(key.post, 32) || !CardJson::isBox(key.box))
        CardJson::refuse(reader);
    key.server = CardJson::server(CardJson::text(CardJson::required(value, "server", reader), reader), reader);
    return key;
}

Json::Value Json::Codec<FindKey>::write(const FindKey& key, const Writer&)
{
    // Nothing is checked here, so a malformed post is written and refused only when read back.
    Value object = Value::object();
    object["post"] = key.post.toStdString();
    object["server"] = key.server.text().toStdString();
    object["box"] = key.box.toStdString();
    return object;
}

} // namespace plivok
