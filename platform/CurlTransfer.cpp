#include "platform/CurlTransfer.h"

#include "base/ReadableFile.h"
#include "base/SystemError.h"
#include "platform/CurlLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plivok {

namespace {

using Code = HttpError::Code;

const CurlLibrary& curl()
{
    return CurlLibrary::get();
}

QByteArray trimmed(QByteArrayView text)
{
    return text.trimmed().toByteArray();
}

} // namespace

CurlTransfer::CurlTransfer(HttpRequest r, Completion<HttpResponse> d, Clock& c)
    : request(std::move(r)), done(std::move(d)), clock(c)
{
}

CurlTransfer::~CurlTransfer()
{
    if (easy)
        curl().easy_cleanup(easy);
    if (headerList)
        curl().slist_free_all(headerList);
    if (file >= 0)
        ::close(file);
}

void CurlTransfer::record(std::exception_ptr error)
{
    if (!failure)
        failure = std::move(error);
}

void CurlTransfer::headEnded()
{
    long code = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || headDone)
        return; // an interim answer such as 100 Continue
    status = int(code);
    headDone = true;
    toSink = request.sink && status >= 200 && status < 300;
    if (toSink) {
        request.sink->begin(HttpHead{status, headers});
        return;
    }
    if (request.method == "HEAD")
        return;
    const HttpHead head{status, headers};
    if (const auto announced = head.header("Content-Length")) {
        bool ok = false;
        const auto length = announced->trimmed().toLongLong(&ok);
        if (ok && length > request.replyLimit && !request.cutReply)
            throw HttpError(Code::tooLarge, QStringLiteral("the reply announces %1 bytes").arg(length));
    }
}

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self)
{
    auto& t = *static_cast<CurlTransfer*>(self);
    const auto n = size * count;
    if (t.stopping())
        return 0;
    t.touch();
    QByteArrayView line(data, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        t.headers.clear();
        t.headDone = false;
        return n;
    }
    if (t.headDone)
        return n; // trailers
    if (line.isEmpty()) {
        try {
            t.headEnded();
        } catch (...) {
            t.record(std::current_exception());
            return 0;
        }
        return n;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !t.headers.empty()) {
        t.headers.back().second += ' ' + trimmed(line);
        return n;
    }
    if (const auto colon = line.indexOf(':'); colon > 0)
        t.headers.emplace_back(trimmed(line.first(colon)), trimmed(line.sliced(colon + 1)));
    return n;
}

size_t CurlTransfer::onWrite(char* data, size_t size, size_t count, void* self)
{
    auto& t = *static_cast<CurlTransfer*>(self);
    const auto n = size * count;
    if (t.stopping())
        return CURL_WRITEFUNC_ERROR;
    t.touch();
    try {
        if (!t.headDone)
            t.headEnded();
        if (t.toSink) {
            if (!t.request.sink->ready(t.resume)) {
                t.paused = true; // libcurl offers the same bytes again once resumed
                return CURL_WRITEFUNC_PAUSE;
            }
            t.request.sink->write(std::span<const char>(data, n));
        } else if (qint64(t.body.size()) + qint64(n) <= t.request.replyLimit) {
            t.body.append(data, qsizetype(n));
        } else if (t.request.cutReply) {
            t.body.append(data, qsizetype(std::max<qint64>(0, t.request.replyLimit - qint64(t.body.size()))));
        } else {
            throw HttpError(Code::tooLarge,
                            QStringLiteral("the reply is longer than %1 bytes").arg(t.request.replyLimit));
        }
    } catch (...) {
        t.record(std::current_exception());
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

size_t CurlTransfer::onRead(char* buffer, size_t size, size_t count, void* self)
{
    auto& t = *static_cast<CurlTransfer*>(self);
    const auto room = size * count;
    if (t.stopping())
        return CURL_READFUNC_ABORT;
    t.touch();
    try {
        const auto n =
            std::visit([&](auto& body) { return t.readBody(body, std::span<char>(buffer, room)); }, t.request.body);
        t.bodyAt += qint64(n);
        return n;
    } catch (...) {
        t.record(std::current_exception());
        return CURL_READFUNC_ABORT;
    }
}

std::size_t CurlTransfer::readBody(std::monostate&, std::span<char>)
{
    return 0;
}

std::size_t CurlTransfer::readBody(QByteArray& bytes, std::span<char> into)
{
    const auto n = std::min<std::size_t>(into.size(), std::size_t(bytes.size() - bodyAt));
    std::memcpy(into.data(), bytes.constData() + bodyAt, n);
    return n;
}

std::size_t CurlTransfer::readBody(HttpFileBody& slice, std::span<char> into)
{
    const auto want = std::min<qint64>(qint64(into.size()), slice.length - bodyAt);
    if (want <= 0)
        return 0;
    ssize_t got;
    do
        got = ::pread(file, into.data(), std::size_t(want), slice.offset + bodyAt);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw HttpError(Code::file, systemErrorText(errno));
    if (got == 0)
        throw HttpError(Code::file, QStringLiteral("the body file ended before its length"));
    return std::size_t(got);
}

std::size_t CurlTransfer::readBody(HttpReaderBody& reader, std::span<char> into)
{
    const auto n = reader.read(into);
    if (n > into.size())
        throw HttpError(Code::badRequest, QStringLiteral("the body reader wrote past its buffer"));
    if (reader.length && bodyAt + qint64(n) > *reader.length)
        throw HttpError(Code::badRequest, QStringLiteral("the body reader gave more than its length"));
    if (reader.length && n == 0 && bodyAt < *reader.length)
        throw HttpError(Code::badRequest, QStringLiteral("the body reader ended before its length"));
    return n;
}

int CurlTransfer::onSeek(void* self, curl_off_t offset, int origin)
{
    auto& t = *static_cast<CurlTransfer*>(self);
    if (origin != SEEK_SET || std::holds_alternative<HttpReaderBody>(t.request.body) || offset < 0
        || (t.bodyLength >= 0 && offset > t.bodyLength))
        return CURL_SEEKFUNC_CANTSEEK;
    t.bodyAt = offset;
    return CURL_SEEKFUNC_OK;
}

int CurlTransfer::onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto& t = *static_cast<CurlTransfer*>(self);
    if (t.stopping())
        return 1;
    if (up == t.reportedUp && down == t.reportedDown)
        return 0;
    t.reportedUp = up;
    t.reportedDown = down;
    t.touch();
    if (t.request.progress) {
        try {
            t.request.progress(up, down);
        } catch (...) {
            t.record(std::current_exception());
        }
    }
    return t.stopping() ? 1 : 0;
}

void CurlTransfer::prepare(const QByteArray& caFile, const QByteArray& caFolder)
{
    url = CurlUrl::parse(request.url);
    CurlUrl::checkScheme(url.get(), request.allowPlainLoopback);

    if (const auto* slice = std::get_if<HttpFileBody>(&request.body)) {
        // A pipe or device put where the file was is refused at once: nothing here waits on a writer.
        try {
            file = ReadableFile::open(slice->path).release();
        } catch (const std::filesystem::filesystem_error& error) {
            throw HttpError(
                Code::file,
                QStringLiteral("cannot open the body file: %1").arg(QString::fromLocal8Bit(error.code().message())));
        }
        bodyLength = slice->length;
    } else if (const auto* bytes = std::get_if<QByteArray>(&request.body)) {
        bodyLength = bytes->size();
    } else if (const auto* reader = std::get_if<HttpReaderBody>(&request.body)) {
        bodyLength = reader->length.value_or(-1);
    }

    easy = curl().easy_init();
    if (!easy)
        throw HttpError(Code::other, QStringLiteral("libcurl gave no handle"));
    const auto& r = request;
    CURL* e = easy;
    curl().easy_setopt(e, CURLOPT_PRIVATE, this);
    curl().easy_setopt(e, CURLOPT_CURLU, url.get());
    curl().easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, r.allowPlainLoopback ? "http,https" : "https");
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl().easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
    if (!caFolder.isEmpty())
        curl().easy_setopt(e, CURLOPT_CAPATH, caFolder.constData());
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, errors);
    curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(r.connectTimeout.count()));
    if (r.totalTimeout)
        curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, long(r.totalTimeout->count()));
    curl().easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl().easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::onWrite);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // Bodies come to the sink in pieces of this size: large ones cost far fewer wake-ups and writes.
    curl().easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    curl().easy_setopt(e, CURLOPT_XFERINFODATA, this);

    const bool hasBody = !std::holds_alternative<std::monostate>(r.body);
    const bool wantsLength = r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
    if (hasBody || wantsLength) {
        curl().easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl().easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(hasBody ? bodyLength : 0));
        curl().easy_setopt(e, CURLOPT_READFUNCTION, &CurlTransfer::onRead);
        curl().easy_setopt(e, CURLOPT_READDATA, this);
        curl().easy_setopt(e, CURLOPT_SEEKFUNCTION, &CurlTransfer::onSeek);
        curl().easy_setopt(e, CURLOPT_SEEKDATA, this);
        curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.constData());
    } else if (r.method == "HEAD") {
        curl().easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r.method == "GET") {
        curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.constData());
    }

    // libcurl's own Accept and Expect are left out unless the caller sends them: the first is a
    // header nobody asked for, the second makes a silent server cost a second per upload.
    bool accept = false, expect = false;
    for (const auto& [name, value] : r.headers) {
        accept = accept || name.compare("Accept", Qt::CaseInsensitive) == 0;
        expect = expect || name.compare("Expect", Qt::CaseInsensitive) == 0;
    }
    auto append = [this](const QByteArray& line) {
        auto* grown = curl().slist_append(headerList, line.constData());
        if (!grown)
            throw HttpError(Code::other, QStringLiteral("out of memory for headers"));
        headerList = grown;
    };
    if (!accept)
        append("Accept:");
    if (!expect)
        append("Expect:");
    for (const auto& [name, value] : r.headers)
        append(value.isEmpty() ? name + ';' : name + ": " + value);
    curl().easy_setopt(e, CURLOPT_HTTPHEADER, headerList);
}

} // namespace plivok
