#pragma once

#include "base/Await.h"
#include "base/Clock.h"
#include "platform/CurlUrl.h"
#include "platform/Http.h"

#include <QByteArray>

#include <curl/curl.h>

#include <exception>
#include <functional>
#include <span>
#include <variant>

namespace plivok {

/// One exchange on the wire: the libcurl handle made from a request, and the callbacks through which
/// libcurl sends its body and hands over the reply. Owned by the engine while it runs.
struct CurlTransfer {
    HttpRequest request;
    Completion<HttpResponse> done;
    Clock& clock;
    CURL* easy = nullptr;
    CurlUrl::Handle url;
    curl_slist* headerList = nullptr;
    char errors[CURL_ERROR_SIZE] = {};

    int file = -1;
    qint64 bodyLength = -1; // -1: unknown, sent in chunks
    qint64 bodyAt = 0;

    HttpHeaders headers;
    int status = 0;
    bool headDone = false;
    bool toSink = false;
    /// Held back while the sink is full; `resume` lets it go on.
    bool paused = false;
    std::function<void()> resume;
    QByteArray body;
    curl_off_t reportedUp = -1, reportedDown = -1;

    std::exception_ptr failure;
    bool abandoned = false;
    Uptime lastActivity{};
    Timer idle;

    CurlTransfer(HttpRequest r, Completion<HttpResponse> d, Clock& c);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    /// Checks the URL, opens a file body and makes the libcurl handle with every option the request
    /// asks for; certificates are checked against `caFile` and `caFolder` when they are given. Throws
    /// HttpError.
    void prepare(const QByteArray& caFile, const QByteArray& caFolder);

    /// Keeps the first failure; the exchange stops at libcurl's next callback.
    void record(std::exception_ptr error);
    [[nodiscard]] bool stopping() const { return abandoned || failure; }
    void touch() { lastActivity = clock.uptime(); }
    /// After the last header of the final answer: the status, and the sink's start.
    void headEnded();

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onWrite(char* data, size_t size, size_t count, void* self);
    static size_t onRead(char* buffer, size_t size, size_t count, void* self);
    static int onSeek(void* self, curl_off_t offset, int origin);
    static int onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up);

    std::size_t readBody(std::monostate&, std::span<char>);
    std::size_t readBody(QByteArray& bytes, std::span<char> into);
    std::size_t readBody(HttpFileBody& slice, std::span<char> into);
    std::size_t readBody(HttpReaderBody& reader, std::span<char> into);
};

} // namespace plivok
