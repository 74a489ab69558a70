/*
 * Looks up headers and refuses requests that could not be sent as they stand. Both header lookups
 * share one linear search, so requests and replies follow the same matching rule. The check reads
 * only the request itself: it opens no file, calls no reader and throws at the first rule broken.
 */
#include "platform/Http.h"

namespace plivok {

namespace {

std::optional<QByteArray> findHeader(const HttpHeaders& headers, QByteArrayView name)
{
    // The first match wins, so of two Set-Cookie entries only the earlier is returned; callers
    // that need every one must walk the list.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// RFC 9110 token characters.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

bool hasLineBreak(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

} // namespace

std::optional<QByteArray> HttpHead::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

std::optional<QByteArray> HttpResponse::header(QByteArrayView name) const
{
    return findHeader(headers, name);
}

void HttpClient::check(const HttpRequest& request)
{
    if (!isToken(request.method))
        throw HttpError(HttpError::Code::badRequest, QStringLiteral("the method is not a token"));
    // Compared as unsigned, since a signed char 0xC3 would be -61 and count as a control
    // character; bytes from 0x80 up pass.
    for (const char c : request.url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            throw HttpError(HttpError::Code::badRequest,
                            QStringLiteral("the URL holds a space or a control character"));
    }
    // Header names and values go out as given, so a value such as "a\r\nX: b" would start a second
    // header on the wire.
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name))
            throw HttpError(HttpError::Code::badRequest, QStringLiteral("a header name is not a token"));
        if (hasLineBreak(value))
            throw HttpError(HttpError::Code::badRequest,
                            QStringLiteral("the value of %1 holds CR, LF or NUL").arg(QString::fromLatin1(name)));
    }
    if (const auto* file = std::get_if<HttpFileBody>(&request.body); file && (file->offset < 0 || file->length < 0))
        throw HttpError(HttpError::Code::badRequest, QStringLiteral("a negative file range"));
    // A missing length is allowed and means chunks, and zero is a valid length; only a negative
    // one is refused.
    if (const auto* reader = std::get_if<HttpReaderBody>(&request.body);
        reader && (!reader->read || (reader->length && *reader->length < 0)))
        throw HttpError(HttpError::Code::badRequest,
                        QStringLiteral("a body reader without a function or with a negative length"));
    if (request.replyLimit < 0 || request.maxRedirects < 0)
        throw HttpError(HttpError::Code::badRequest, QStringLiteral("a negative limit"));
}

} // namespace plivok
