/*
 * Builds relay requests, runs them under a size cap and sorts out what came back. A request from
 * make goes to exchange, which sends it through streamResponse and turns oversize or malformed
 * replies and statuses outside 2xx into RelayAPIError, while other transport failures keep their
 * HttpError type. The helpers that read a body answer malformed JSON with an empty optional, not
 * an exception.
 */
#include "kit/relay/RelayRequest.h"

#include "base/ReadableFile.h"
#include "platform/HttpError.h"

namespace plivok {

bool RelayRequest::fileFailed(const HttpError& failure, const std::filesystem::path& file, std::int64_t size)
{
    if (failure.code() != HttpError::Code::file)
        return false;
    try {
        // With a `size` of 1000, a file of 400 bytes gives false, as the rest may still come; one
        // of 1000 bytes gives true.
        return ReadableFile::open(file).status().st_size >= size;
    } catch (const std::filesystem::filesystem_error&) {
        return true;
    }
}

UrlText RelayRequest::endpointURL(const UrlText& server, QStringView path)
{
    return server.replacingPath(path);
}

Task<HttpResponse> RelayRequest::streamResponse(HttpClient& http, HttpRequest request, qint64 limit)
{
    // Replaces any limit the caller had set in the request.
    request.replyLimit = limit;
    try {
        co_return co_await http.send(std::move(request));
    } catch (const HttpError& error) {
        if (error.code() == HttpError::Code::tooLarge)
            throw ResponseTooLarge{};
        throw;
    }
}

HttpRequest RelayRequest::make(QByteArray method, const UrlText& server, QStringView path, HttpHeaders headers,
                               const std::optional<Json::Value>& body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = endpointURL(server, path).text().toUtf8();
    request.headers = std::move(headers);
    request.idleTimeout = idleTimeout;
    // Only an empty optional means no body; a JSON null held in it is still sent.
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = Json::dump(*body);
    }
    return request;
}

const Json::Options& RelayRequest::replyOptions()
{
    static const Json::Options options{.keys = Json::Keys::snakeCase, .dates = Json::Dates::unixSeconds};
    return options;
}

std::optional<Json::Value> RelayRequest::object(QByteArrayView body)
{
    try {
        Json::Value value = Json::parse(body);
        if (value.is_object())
            return value;
    } catch (const JsonError&) {
    }
    // Reached after a parse failure and also for valid JSON that is an array or a bare value.
    return std::nullopt;
}

std::optional<QString> RelayRequest::text(const Json::Value& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<QString> RelayRequest::errorCode(QByteArrayView body)
{
    const auto parsed = object(body);
    return parsed ? text(*parsed, "error") : std::nullopt;
}

Task<HttpResponse> RelayRequest::exchange(HttpClient& http, HttpRequest request, Refusal refused)
{
    HttpResponse response;
    try {
        response = co_await streamResponse(http, std::move(request), replyCap);
    } catch (const ResponseTooLarge&) {
        throw RelayAPIError(RelayAPIError::Case::invalidResponse);
    } catch (const HttpError& error) {
        if (error.code() == HttpError::Code::badResponse)
            throw RelayAPIError(RelayAPIError::Case::invalidResponse);
        throw;
    }
    // Stands outside the try block, so the error made by `refused` reaches the caller
    // untranslated.
    if (!succeeded(response.status))
        throw refused(response.status, response.body);
    co_return response;
}

} // namespace plivok
