/*
 * Builds the written form of a person card, encodes it to the bytes that get signed, and converts
 * single device entries to and from JSON. The encoding goes through wire(), which turns both keys
 * into Base64Url text.
 */
#include "kit/identity/PersonCard.h"

#include "base/Base64Url.h"
#include "kit/identity/CardJson.h"

namespace plivok {

PersonCard::Wire PersonCard::wire() const
{
    // Filled by position, so the order must follow the fields of Wire. Swapping seq, at and born
    // would still compile, as all three have the same type. The leading 1 is the only v that
    // SignedPersonCard::verify accepts.
    return {1,       Base64Url::encode(bytesOf(person)), seq, at, born, name, handle,
            devices, Base64Url::encode(bytesOf(main))};
}

QByteArray PersonCard::canonicalJSON() const
{
    try {
        return Json::encode(wire(), Json::Options{.sortedKeys = true});
    } catch (...) {
        return {};
    }
}

PersonCard::Device Json::Codec<PersonCard::Device>::read(const Value& value, Reader& reader)
{
    using CardJson::member;
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    PersonCard::Device device;
    {
        auto step = reader.enter("pub");
        device.pub = Codec<Key32>::read(CardJson::required(value, "pub", reader), reader);
    }
    {
        auto step = reader.enter("kind");
        device.kind = Codec<DeviceKind>::read(CardJson::required(value, "kind", reader), reader);
    }
    std::optional<QString> server;
    if (const Value* text = member(value, "server")) {
        auto step = reader.enter("server");
        server = CardJson::text(*text, reader);
    }
    if (const Value* box = member(value, "box")) {
        auto step = reader.enter("box");
        device.box = CardJson::text(*box, reader);
    }
    // Both or neither: a server alone gives true != false and is refused, while an entry with
    // neither passes and cannot receive.
    if (server.has_value() != device.box.has_value())
        CardJson::refuse(reader);
    if (server) {
        device.server = CardJson::server(*server, reader);
        // The pair check above guarantees that box is set here.
        if (!CardJson::isBox(*device.box))
            CardJson::refuse(reader);
    }
    return device;
}

Json::Value Json::Codec<PersonCard::Device>::write(const PersonCard::Device& device, const Writer& writer)
{
    Value object = Value::object();
    object["pub"] = Codec<Key32>::write(device.pub, writer);
    object["kind"] = Codec<DeviceKind>::write(device.kind, writer);
    if (device.server)
        object["server"] = device.server->text().toStdString();
    if (device.box)
        object["box"] = device.box->toStdString();
    return object;
}

} // namespace plivok
