/*
 * Converts a parcel's sender to and from JSON, as an object whose single known key picks the case
 * and whose value holds the payload. Reading scans the key table for exactly one match, then
 * switches on the case it found to decode the payload. Writing switches on the same cases but
 * spells the keys out itself, so a key changed in the table must be changed there too.
 */
#include "kit/identity/ParcelFrom.h"

#include "kit/identity/CardJson.h"

#include <array>

namespace plivok {

namespace {

constexpr std::array<std::pair<std::string_view, ParcelFrom::Case>, 4> cases{{
    {"device", ParcelFrom::Case::device},
    {"person", ParcelFrom::Case::person},
    {"agent", ParcelFrom::Case::agent},
    {"link", ParcelFrom::Case::link},
}};

} // namespace

ParcelFrom Json::Codec<ParcelFrom>::read(const Value& value, Reader& reader)
{
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    // Doubles as the "found one" flag: it stays null until a known key turns up.
    const Value* inner = nullptr;
    std::string_view name;
    ParcelFrom::Case which{};
    for (const auto& [key, each] : cases) {
        const auto found = value.find(key);
        if (found == value.end())
            continue;
        // A second known key is refused: {"device":{"kind":"mac"},"link":{}} matches at device and
        // fails at link. Keys outside the table are not looked at, so they neither match nor fail.
        if (inner != nullptr)
            reader.fail(JsonError::Case::wrongType, QStringLiteral("Invalid number of keys found, expected one."));
        inner = &*found;
        name = key;
        which = each;
    }
    // Reached with null for {} or for unknown keys alone. The code below dereferences the pointer,
    // so it relies on fail not returning.
    if (inner == nullptr)
        reader.fail(JsonError::Case::wrongType, QStringLiteral("Invalid number of keys found, expected one."));
    auto step = reader.enter(name);
    if (!inner->is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    switch (which) {
    case ParcelFrom::Case::device: {
        auto inside = reader.enter("kind");
        return ParcelFrom::device(Codec<DeviceKind>::read(CardJson::required(*inner, "kind", reader), reader));
    }
    case ParcelFrom::Case::person:
    case ParcelFrom::Case::agent: {
        auto inside = reader.enter("name");
        QString text = CardJson::text(CardJson::required(*inner, "name", reader), reader);
        return which == ParcelFrom::Case::person ? ParcelFrom::person(std::move(text))
                                                 : ParcelFrom::agent(std::move(text));
    }
    case ParcelFrom::Case::link: {
        auto inside = reader.enter("signed");
        // The signer is optional, so this uses member and not required: {"link":{}} reads as a
        // link without a signer.
        const Value* signer = CardJson::member(*inner, "signed");
        return ParcelFrom::link(signer ? std::optional{CardJson::text(*signer, reader)} : std::nullopt);
    }
    }
    reader.fail(JsonError::Case::corrupted);
}

Json::Value Json::Codec<ParcelFrom>::write(const ParcelFrom& from, const Writer& writer)
{
    Value inner = Value::object();
    switch (from.which()) {
    case ParcelFrom::Case::device:
        inner["kind"] = Codec<DeviceKind>::write(from.kind(), writer);
        return Value{{"device", inner}};
    case ParcelFrom::Case::person:
        inner["name"] = from.name().toStdString();
        return Value{{"person", inner}};
    case ParcelFrom::Case::agent:
        inner["name"] = from.name().toStdString();
        return Value{{"agent", inner}};
    case ParcelFrom::Case::link:
        // An absent signer leaves the member out, which is the form that reading takes as no
        // signer.
        if (from.signer())
            inner["signed"] = from.signer()->toStdString();
        return Value{{"link", inner}};
    }
    return Value::object();
}

} // namespace plivok
