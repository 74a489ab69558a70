/*
 * Signs person cards, verifies received ones and carries the signed bytes and signature through
 * JSON. Verification runs from the size limit through decoding and field checks to the signature,
 * and only then builds a PersonCard. The signature is checked over the bytes as received, so they
 * must be stored and passed on unchanged. The codec checks encodings and sizes only, so a card
 * that was read still has to go through verify.
 */
#include "kit/identity/SignedPersonCard.h"

#include "base/Base64Url.h"
#include "kit/identity/CardJson.h"
#include "kit/identity/DeviceCard.h"
#include "kit/identity/Handle.h"
#include "kit/identity/PersonIdentity.h"
#include "kit/identity/SigningLabel.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace plivok {

namespace {

// Bytes that a canonical writer never makes: a byte-order mark in front, or an object that names a
// member twice. Readers differ over which of two values counts, so one signature would cover two cards.
bool isWrittenOnce(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return false;
    // One set of names for each open object, so "pub" in two device entries is no repeat, while
    // {"v":1,"v":1} is.
    std::vector<std::set<std::string>> open;
    bool repeated = false;
    (void)Json::Value::parse(
        bytes.begin(), bytes.end(),
        [&](int, Json::Value::parse_event_t event, Json::Value& parsed) {
            using Event = Json::Value::parse_event_t;
            if (event == Event::object_start)
                open.emplace_back();
            else if (event == Event::object_end && !open.empty())
                open.pop_back();
            else if (event == Event::key && !open.empty() && parsed.is_string()
                     && !open.back().insert(parsed.get<std::string>()).second)
                repeated = true;
            return true;
        },
        false);
    // The final false above makes the parser not throw on malformed input; such bytes count as not
    // repeated here, and verify has already decoded them before it asks.
    return !repeated;
}

} // namespace

SignedPersonCard SignedPersonCard::sign(const PersonCard& card, const PersonIdentity& identity)
{
    // When encoding fails the bytes are empty and get signed all the same; verify then refuses
    // them, as empty input is not JSON.
    QByteArray bytes = card.canonicalJSON();
    QByteArray sig = identity.signature(SigningLabel::person, bytes);
    return {std::move(bytes), std::move(sig)};
}

std::optional<PersonCard> SignedPersonCard::verify(QByteArrayView bytes, QByteArrayView sig)
{
    if (bytes.size() > maxBytes)
        return std::nullopt;
    PersonCard::Wire wire;
    try {
        wire = Json::decode<PersonCard::Wire>(bytes);
    } catch (const JsonError&) {
        return std::nullopt;
    }
    if (!isWrittenOnce(bytes))
        return std::nullopt;
    if (wire.v != 1)
        return std::nullopt;
    const auto person = Base64Url::decode(wire.person, 32);
    const auto main = Base64Url::decode(wire.main, 32);
    if (!person || !main || wire.devices.size() > PersonCard::maxDevices)
        return std::nullopt;
    // Each device is compared with those after it, at most 28 comparisons for eight devices.
    // Unique keys matter because lookups by key, here and in provenPerson, take the first match.
    for (auto device = wire.devices.begin(); device != wire.devices.end(); ++device)
        if (std::any_of(device + 1, wire.devices.end(), [&](const auto& other) { return other.pub == device->pub; }))
            return std::nullopt;
    // The sequence number starts at 1, while zero is allowed for both times.
    if (wire.seq <= 0 || wire.at < 0 || wire.born < 0)
        return std::nullopt;
    const Key32 mainKey = *key32(*main);
    const auto mainDevice = std::find_if(wire.devices.begin(), wire.devices.end(),
                                         [&](const auto& device) { return device.pub == mainKey; });
    // The main key must belong to a listed device, which also rules out an empty device list.
    if (mainDevice == wire.devices.end())
        return std::nullopt;
    // The key comes from the card itself, so success shows that its holder signed these bytes, not
    // who that holder is.
    if (!PersonIdentity::verify(sig, SigningLabel::person, bytes, *person))
        return std::nullopt;
    if (wire.handle && !Handle::isNormal(*wire.handle))
        return std::nullopt;

    PersonCard card;
    card.person = *key32(*person);
    card.seq = wire.seq;
    card.at = wire.at;
    card.born = wire.born;
    // Cleaning may change the name, so encoding the returned card again need not give the signed
    // bytes.
    card.name = DeviceCard::cleanName(wire.name, mainDevice->kind);
    card.handle = wire.handle;
    card.main = mainKey;
    // Moved only now, because mainDevice points into this vector and the name above needs its
    // kind.
    card.devices = std::move(wire.devices);
    return card;
}

SignedPersonCard Json::Codec<SignedPersonCard>::read(const Value& value, Reader& reader)
{
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    SignedPersonCard card;
    {
        auto step = reader.enter("bytes");
        const auto bytes = Base64Url::decode(CardJson::text(CardJson::required(value, "bytes", reader), reader));
        // The same limit as in verify, applied to the decoded bytes and not to the longer
        // Base64Url text.
        if (!bytes || bytes->size() > SignedPersonCard::maxBytes)
            CardJson::refuse(reader);
        card.bytes = *bytes;
    }
    {
        auto step = reader.enter("sig");
        card.sig = CardJson::strictBytes(CardJson::text(CardJson::required(value, "sig", reader), reader), 64, reader);
    }
    return card;
}

Json::Value Json::Codec<SignedPersonCard>::write(const SignedPersonCard& card, const Writer&)
{
    Value object = Value::object();
    object["bytes"] = Base64Url::encode(card.bytes).toStdString();
    object["sig"] = Base64Url::encode(card.sig).toStdString();
    return object;
}

} // namespace plivok
