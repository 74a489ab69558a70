/*
 * Reads and writes a pin as JSON and keeps its former seeds bounded and free of repeats. Keys are
 * read strictly, so a malformed one ends the read through the reader's fail, while a malformed
 * seed merely counts as absent. Optional fields treat null like a missing key. Writing leaves out
 * unset and empty fields, which read then restores as unset or empty.
 */
#include "kit/people/Pin.h"

#include "base/Base64Url.h"

#include <algorithm>

namespace plivok {

namespace {

// The decoded bytes are discarded: a seed is kept, compared and written in its text form.
bool isSeed(const QString& text)
{
    return Base64Url::decode(text, 32).has_value();
}

/// A seed only when the value is a strict 32-byte text; anything else reads as none.
std::optional<QString> tolerantSeed(const Json::Value* value)
{
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(value->get<std::string>());
    if (!isSeed(text))
        return std::nullopt;
    return text;
}

// A value that is not an array gives an empty list instead of an error, in contrast to list below.
std::vector<QString> tolerantSeeds(const Json::Value* value)
{
    std::vector<QString> seeds;
    if (value == nullptr || !value->is_array())
        return seeds;
    for (const Json::Value& element : *value) {
        // Elements of other kinds are stepped over; only valid, new texts count.
        if (!element.is_string())
            continue;
        QString text = QString::fromStdString(element.get<std::string>());
        if (isSeed(text) && std::ranges::find(seeds, text) == seeds.end())
            seeds.push_back(std::move(text));
    }
    // The oldest seeds stand first, so the excess is cut from the front: two above the limit means
    // the first two go. Trimming after the filter keeps invalid elements from taking up room. The
    // size check matters, since otherwise end() minus the limit could lie before begin().
    if (seeds.size() > Pin::maxFormerSeeds)
        seeds.erase(seeds.begin(), seeds.end() - Pin::maxFormerSeeds);
    return seeds;
}

// Folds absent and null into nullptr. The pointer refers into object and is valid only while that
// object lives unchanged.
const Json::Value* member(const Json::Value& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// Being noreturn, this lets strictKey dereference the decoded bytes after its check.
[[noreturn]] void malformed(Json::Reader& reader)
{
    reader.fail(JsonError::Case::corrupted, QStringLiteral("malformed key"));
}

Key32 strictKey(const Json::Value& value, Json::Reader& reader)
{
    const QString text = Json::Codec<QString>::read(value, reader);
    const auto bytes = Base64Url::decode(text, 32);
    if (!bytes)
        malformed(reader);
    // The key32 result is dereferenced unchecked, relying on the length asked of decode above.
    return *key32(*bytes);
}

// An absent or null member gives an empty list, but one null or unreadable element fails the whole
// read. The index is entered for each element, so that an error can be placed.
template <class T, class Read>
std::vector<T> list(const Json::Value& object, std::string_view key, Json::Reader& reader, Read read)
{
    std::vector<T> items;
    const Json::Value* value = member(object, key);
    if (value == nullptr)
        return items;
    auto step = reader.enter(key);
    if (!value->is_array())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an array"));
    for (std::size_t i = 0; i < value->size(); ++i) {
        auto inner = reader.enter(i);
        if ((*value)[i].is_null())
            reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
        items.push_back(read((*value)[i], reader));
    }
    return items;
}

// Only absence and null give nothing here. Any other value goes to the codec of T, which decides
// whether it is acceptable.
template <class T>
std::optional<T> optional(const Json::Value& object, std::string_view key, Json::Reader& reader)
{
    const Json::Value* value = member(object, key);
    if (value == nullptr)
        return std::nullopt;
    auto step = reader.enter(key);
    return Json::Codec<T>::read(*value, reader);
}

const Json::Value& required(const Json::Value& object, std::string_view key, Json::Reader& reader)
{
    const auto found = object.find(key);
    // Entered before the checks so that a failure is reported under the missing key. The step ends
    // when this function returns, which is why callers enter the same key again before decoding
    // the value.
    auto step = reader.enter(key);
    if (found == object.end())
        reader.fail(JsonError::Case::missing);
    if (found->is_null())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("null"));
    return *found;
}

Json::Value keyText(const Key32& key)
{
    return Base64Url::encode(std::span<const std::uint8_t>(key)).toStdString();
}

} // namespace

Pin Pin::fresh(const Key32& person, std::int64_t born)
{
    Pin pin;
    pin.person = person;
    pin.born = born;
    return pin;
}

// Gives Person::allPosts the seeds whose posts the contact may still use. Nothing is filtered
// here: keepFormerSeeds and the reader keep repeats out of formerSeeds.
std::vector<QString> Pin::allSeeds() const
{
    // Oldest first: former seeds in their order, then the current one, then the one not yet sent.
    std::vector<QString> seeds(formerSeeds.begin(), formerSeeds.end());
    if (mySeed)
        seeds.push_back(*mySeed);
    if (unsentSeed)
        seeds.push_back(*unsentSeed);
    return seeds;
}

void Pin::keepFormerSeeds(const std::vector<QString>& seeds)
{
    for (const QString& seed : seeds) {
        // An unset mySeed or unsentSeed equals no text, so it excludes nothing. As formerSeeds
        // grows during the loop, a repeat within the argument is caught too. With current seed B
        // and former seed A, passing A, B, C, C adds just C.
        if (seed == mySeed || seed == unsentSeed || std::ranges::find(formerSeeds, seed) != formerSeeds.end())
            continue;
        formerSeeds.push_back(seed);
    }
    // New seeds go to the back, so the ones dropped here are those kept longest.
    if (formerSeeds.size() > maxFormerSeeds)
        formerSeeds.erase(formerSeeds.begin(), formerSeeds.end() - maxFormerSeeds);
}

Pin Json::Codec<Pin>::read(const Value& value, Reader& reader)
{
    if (!value.is_object())
        reader.fail(JsonError::Case::wrongType, QStringLiteral("expected an object"));
    Pin pin;
    {
        const Value& person = required(value, "person", reader);
        // The braces end each step before the next field is entered, so "born" is not reported as
        // lying inside "person".
        auto step = reader.enter("person");
        pin.person = strictKey(person, reader);
    }
    {
        const Value& born = required(value, "born", reader);
        auto step = reader.enter("born");
        pin.born = Codec<std::int64_t>::read(born, reader);
    }
    {
        const Value& seq = required(value, "seq", reader);
        auto step = reader.enter("seq");
        pin.seq = Codec<std::int64_t>::read(seq, reader);
    }
    pin.signedCard = optional<SignedPersonCard>(value, "signed", reader);
    pin.handle = optional<QString>(value, "handle", reader);
    pin.devices = list<Key32>(value, "devices", reader, strictKey);
    pin.was = optional<Pin::Former>(value, "was", reader);
    // Keys go through strictKey, so this field is not read with optional. A present but malformed
    // pending key fails the whole pin and is not silently dropped.
    if (const Value* pending = member(value, "pendingKey")) {
        auto step = reader.enter("pendingKey");
        pin.pendingKey = strictKey(*pending, reader);
    }
    pin.pendingCards = list<DeviceCard>(value, "pendingCards", reader, [](const Value& card, Reader& inner) {
        return Codec<DeviceCard>::read(card, inner);
    });
    pin.checked = optional<UnixTime>(value, "checked", reader);
    // A damaged seed costs just that seed, and the pinned person key survives. With mySeed dropped
    // this way, Person::wantsUnsentSeed may ask for a new one.
    pin.mySeed = tolerantSeed(member(value, "mySeed"));
    pin.unsentSeed = tolerantSeed(member(value, "unsentSeed"));
    pin.formerSeeds = tolerantSeeds(member(value, "formerSeeds"));
    pin.theirSeed = tolerantSeed(member(value, "theirSeed"));
    return pin;
}

Json::Value Json::Codec<Pin>::write(const Pin& pin, const Writer& writer)
{
    Value object = Value::object();
    // These three fields are written unconditionally because read fails without them.
    object["person"] = keyText(pin.person);
    object["born"] = pin.born;
    object["seq"] = pin.seq;
    if (pin.signedCard)
        object["signed"] = Codec<SignedPersonCard>::write(*pin.signedCard, writer);
    if (pin.handle)
        object["handle"] = Codec<QString>::write(*pin.handle, writer);
    // An empty list is left out, and read turns the absent key back into an empty list.
    if (!pin.devices.empty()) {
        Value devices = Value::array();
        for (const Key32& device : pin.devices)
            devices.push_back(keyText(device));
        object["devices"] = std::move(devices);
    }
    if (pin.was)
        object["was"] = Codec<Pin::Former>::write(*pin.was, writer);
    if (pin.pendingKey)
        object["pendingKey"] = keyText(*pin.pendingKey);
    if (!pin.pendingCards.empty())
        object["pendingCards"] = Codec<std::vector<DeviceCard>>::write(pin.pendingCards, writer);
    if (pin.checked)
        object["checked"] = Codec<UnixTime>::write(*pin.checked, writer);
    if (pin.mySeed)
        object["mySeed"] = Codec<QString>::write(*pin.mySeed, writer);
    if (pin.unsentSeed)
        object["unsentSeed"] = Codec<QString>::write(*pin.unsentSeed, writer);
    if (!pin.formerSeeds.empty())
        object["formerSeeds"] = Codec<std::vector<QString>>::write(pin.formerSeeds, writer);
    if (pin.theirSeed)
        object["theirSeed"] = Codec<QString>::write(*pin.theirSeed, writer);
    return object;
}

} // namespace plivok
