#include "kit/ownid/OwnPerson.h"

#include "base/Base64Url.h"
#include "kit/identity/DeviceCardError.h"
#include "kit/identity/NameProof.h"

namespace plivok {

namespace {

const Json::Options& storedForm()
{
    static const Json::Options options{.sortedKeys = true};
    return options;
}

const Json::Value* member(const Json::Value& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

/// The value read with its codec, or nothing when it is absent or does not read.
template <class T>
std::optional<T> lenient(const Json::Value& object, const char* key)
{
    const Json::Value* value = member(object, key);
    if (value == nullptr)
        return std::nullopt;
    try {
        return Json::fromValue<T>(*value);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

QByteArray OwnPerson::encode() const
{
    Json::Value object = Json::Value::object();
    object["key"] = Base64Url::encode(key).toStdString();
    object["born"] = born;
    if (card)
        object["card"] = Json::toValue(*card, storedForm());
    if (!seen.empty())
        object["seen"] = Json::toValue(seen, storedForm());
    if (handle)
        object["handle"] = handle->toStdString();
    if (proof)
        object["proof"] = Base64Url::encode(*proof).toStdString();
    if (findable)
        object["findable"] = *findable;
    if (find)
        object["find"] = Json::toValue(*find, storedForm());
    if (changed)
        object["changed"] = *changed;
    if (listed)
        object["listed"] = *listed;
    return Json::dump(object, storedForm());
}

OwnPerson OwnPerson::decode(QByteArrayView json)
{
    const Json::Value object = Json::parse(json);
    if (!object.is_object())
        throw JsonError(JsonError::Case::wrongType, {}, QStringLiteral("expected an object"));

    OwnPerson own;
    // A null key is there and is not a text: the identity is malformed, not missing.
    const auto key = object.find("key");
    if (key == object.end())
        throw JsonError(JsonError::Case::missing, QStringLiteral("key"));
    if (!key->is_string())
        throw DeviceCardError{};
    const auto raw = Base64Url::decode(QString::fromStdString(key->get<std::string>()), 32);
    if (!raw)
        throw DeviceCardError{};
    own.key = *raw;

    if (auto proof = lenient<QString>(object, "proof"))
        own.proof = Base64Url::decode(*proof, NameProof::size);

    const Json::Value* born = member(object, "born");
    if (born == nullptr)
        throw JsonError(JsonError::Case::missing, QStringLiteral("born"));
    own.born = Json::fromValue<std::int64_t>(*born);

    if (const Json::Value* card = member(object, "card"))
        own.card = Json::fromValue<SignedPersonCard>(*card);
    own.seen = lenient<std::map<QString, std::int64_t>>(object, "seen").value_or(std::map<QString, std::int64_t>{});
    own.handle = lenient<QString>(object, "handle");
    own.findable = lenient<bool>(object, "findable");
    own.find = lenient<FindKey>(object, "find");
    own.changed = lenient<std::int64_t>(object, "changed");
    own.listed = lenient<std::int64_t>(object, "listed");
    return own;
}

} // namespace plivok
