#pragma once

#include "base/Base64Url.h"
#include "base/Json.h"
#include "kit/identity/ServerUrl.h"

#include <QByteArray>
#include <QString>

#include <string_view>

/// Small pieces shared by the readers of cards, proofs and keys. Every failure is a JsonError;
/// the public readers turn it into DeviceCardError.
namespace plivok::CardJson {

/// The member, or null when it is absent or JSON null: both count as absent.
[[nodiscard]] inline const Json::Value* member(const Json::Value& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

/// True when the key is there at all, even with a null value.
[[nodiscard]] inline bool contains(const Json::Value& object, std::string_view key)
{
    return object.find(key) != object.end();
}

[[noreturn]] inline void refuse(Json::Reader& reader)
{
    reader.fail(JsonError::Case::corrupted, QStringLiteral("malformed card"));
}

/// A required member; a missing one fails as missing.
[[nodiscard]] inline const Json::Value& required(const Json::Value& object, std::string_view key, Json::Reader& reader)
{
    const Json::Value* value = member(object, key);
    if (value == nullptr)
        reader.fail(JsonError::Case::missing, QString::fromUtf8(key.data(), qsizetype(key.size())));
    return *value;
}

[[nodiscard]] inline QString text(const Json::Value& value, Json::Reader& reader)
{
    return Json::Codec<QString>::read(value, reader);
}

/// Strict base64url of exactly `count` bytes, or the card's refusal.
[[nodiscard]] inline QByteArray strictBytes(const QString& text, qsizetype count, Json::Reader& reader)
{
    auto bytes = Base64Url::decode(text, count);
    if (!bytes)
        refuse(reader);
    return std::move(*bytes);
}

/// A mailbox id: 22 bytes of the base64url alphabet, not decoded.
[[nodiscard]] inline bool isBox(const QString& box)
{
    return box.size() == 22 && !Base64Url::hasForeignCharacter(box);
}

/// True when the text decodes strictly to `count` bytes.
[[nodiscard]] inline bool isStrict(const QString& text, qsizetype count)
{
    return Base64Url::decode(text, count).has_value();
}

/// The localhost allowance for this document: its reading option when set, else the process default.
[[nodiscard]] inline bool allowsLocalhost(const Json::Reader& reader)
{
    const auto& flags = reader.options().flags;
    if (const auto found = flags.find(insecureLocalhostOption); found != flags.end())
        return found->second;
    return insecureLocalhostAllowedByDefault();
}

/// A server URL that passes the server rule, or the card's refusal.
[[nodiscard]] inline UrlText server(const QString& text, Json::Reader& reader)
{
    auto url = UrlText::parse(text);
    if (!url || !isAcceptableServerURL(*url, allowsLocalhost(reader)))
        refuse(reader);
    return std::move(*url);
}

} // namespace plivok::CardJson
