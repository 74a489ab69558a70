#pragma once

#include "base/Clock.h"
#include "base/Json.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/relay/RelayAPIError.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QStringView>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace plivok {

class HttpError;

/// What every relay request of the system shares: the URL rule, the capped reply reader, JSON bodies
/// and the reply decoder.
class RelayRequest {
public:
    /// The most reply bytes any relay client keeps.
    static constexpr qint64 replyCap = 262'144;
    static constexpr Duration idleTimeout = std::chrono::seconds{60};

    /// The server's scheme and authority with `path` as the whole path, and no query or fragment.
    [[nodiscard]] static UrlText endpointURL(const UrlText& server, QStringView path);

    /// Runs the request and gives the reply, whose body holds at most `limit` bytes. ResponseTooLarge
    /// when the reply announces or streams more; failures of the transport pass through.
    [[nodiscard]] static Task<HttpResponse> streamResponse(HttpClient& http, HttpRequest request, qint64 limit);
    /// One exchange with the relay under the reply cap: an oversize or unreadable reply is `invalidResponse`,
    /// and a status outside 2xx is thrown as what `refused` makes of it.
    using Refusal = RelayAPIError (*)(int status, QByteArrayView body);
    [[nodiscard]] static Task<HttpResponse> exchange(HttpClient& http, HttpRequest request, Refusal refused);

    /// A request to `path` on `server`, idle time 60 seconds. With a body, it goes as compact JSON with
    /// "Content-Type: application/json".
    [[nodiscard]] static HttpRequest make(QByteArray method, const UrlText& server, QStringView path,
                                          HttpHeaders headers = {},
                                          const std::optional<Json::Value>& body = std::nullopt);

    /// Replies name their keys in snake_case and give dates as seconds since 1970.
    [[nodiscard]] static const Json::Options& replyOptions();

    /// The reply read as `T`; RelayAPIError invalidResponse when it does not read.
    template <Json::Codable T>
    [[nodiscard]] static T decode(QByteArrayView body)
    {
        try {
            return Json::decode<T>(body, replyOptions());
        } catch (const JsonError&) {
            throw RelayAPIError(RelayAPIError::Case::invalidResponse);
        }
    }

    /// The string member "error" of a JSON object, when the body is one.
    [[nodiscard]] static std::optional<QString> errorCode(QByteArrayView body);
    /// Whether a failed upload of an object's file is the file's own failure, to be told as "file" rather
    /// than tried again: the body could not be read and the file is not one still short of its size (still
    /// being written, or cut), whose upload is tried again later. A file that does not open (gone, no right
    /// to read it, a pipe or a folder in its place), or one that is whole and still fails to read, is the
    /// file's own failure. Asking never waits for a writer.
    [[nodiscard]] static bool fileFailed(const HttpError& failure, const std::filesystem::path& file,
                                         std::int64_t size);
    /// The body as a JSON object, when it parses as one.
    [[nodiscard]] static std::optional<Json::Value> object(QByteArrayView body);
    /// The string member `key` of a JSON object; none when it is missing or not a string.
    [[nodiscard]] static std::optional<QString> text(const Json::Value& object, const char* key);

    [[nodiscard]] static QByteArray decimal(std::int64_t number) { return QByteArray::number(qlonglong(number)); }
    [[nodiscard]] static std::pair<QByteArray, QByteArray> header(const char* name, const QString& value)
    {
        return {QByteArray(name), value.toUtf8()};
    }
    [[nodiscard]] static std::pair<QByteArray, QByteArray> bearer(const QString& token)
    {
        return {QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()};
    }
    [[nodiscard]] static bool succeeded(int status) { return status >= 200 && status <= 299; }
};

} // namespace plivok
