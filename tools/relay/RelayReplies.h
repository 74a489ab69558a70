#pragma once

#include "base/Base64Url.h"
#include "base/Random.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace plivok::relayreplies {

using Reply = nlohmann::json; // a JSON value as the relay writes and reads it

inline void reply(httplib::Response& response, int status, const Reply& body = Reply::object())
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

inline void refuse(httplib::Response& response, int status, const char* code)
{
    reply(response, status, Reply{{"error", code}});
}

inline std::optional<std::string> header(const httplib::Request& request, const char* name)
{
    if (!request.has_header(name))
        return std::nullopt;
    return request.get_header_value(name);
}

/// The body as a JSON object, or nothing when it is none.
inline std::optional<Reply> object(const httplib::Request& request)
{
    Reply body = Reply::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return std::nullopt;
    return body;
}

inline std::optional<std::string> text(const Reply& body, const char* key)
{
    const auto found = body.find(key);
    if (found == body.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

inline std::optional<std::int64_t> integer(const Reply& body, const char* key)
{
    const auto found = body.find(key);
    if (found == body.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<std::int64_t>();
}

/// A decimal header of a signed 64-bit number, digits only.
inline std::optional<std::int64_t> number(const std::optional<std::string>& value)
{
    if (!value || value->empty() || value->size() > 18)
        return std::nullopt;
    std::int64_t result = 0;
    for (const char c : *value) {
        if (c < '0' || c > '9')
            return std::nullopt;
        result = result * 10 + (c - '0');
    }
    return result;
}

/// base64url without padding of `count` random bytes.
inline std::string randomId(qsizetype count)
{
    return Base64Url::encode(Random::bytes(count)).toStdString();
}

/// Strict base64url of exactly `count` bytes.
inline bool isId(const std::optional<std::string>& value, qsizetype count)
{
    return value && Base64Url::decode(QString::fromStdString(*value), count).has_value();
}

inline std::optional<QByteArray> bytes(const std::optional<std::string>& value)
{
    if (!value)
        return std::nullopt;
    return Base64Url::decode(QString::fromStdString(*value));
}

} // namespace plivok::relayreplies
