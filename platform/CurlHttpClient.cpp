#include "platform/CurlHttpClient.h"

#include "base/Log.h"
#include "base/SystemError.h"
#include "platform/CurlLibrary.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace plivok {

namespace {

constexpr Log log{"http"};

using Code = HttpError::Code;

const CurlLibrary& curl()
{
    return CurlLibrary::get();
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl().url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

Url parseUrl(const QByteArray& text)
{
    Url url{curl().url()};
    // As given: no dot segments folded, nothing percent-encoded.
    if (!url || curl().url_set(url.get(), CURLUPART_URL, text.constData(), CURLU_PATH_AS_IS) != CURLUE_OK)
        throw HttpError(Code::badRequest, QStringLiteral("not a URL"));
    return url;
}

QByteArray urlPart(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* value = nullptr;
    if (curl().url_get(url, part, &value, flags) != CURLUE_OK || !value)
        return {};
    QByteArray result(value);
    curl().free(value);
    return result;
}

bool isLoopback(QByteArray host)
{
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true; // libcurl answers this name itself, with loopback addresses
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    in_addr v4{};
    if (::inet_pton(AF_INET, host.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, host.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// Refuses every scheme but https, and plain http except to loopback when the request allows it.
void checkScheme(CURLU* url, bool allowPlainLoopback)
{
    const auto scheme = urlPart(url, CURLUPART_SCHEME).toLower();
    if (scheme == "https")
        return;
    if (scheme == "http" && allowPlainLoopback && isLoopback(urlPart(url, CURLUPART_HOST)))
        return;
    throw HttpError(Code::badRequest, QStringLiteral("only https is allowed"));
}

struct Origin {
    QByteArray scheme, host, port;
    bool operator==(const Origin&) const = default;
};

Origin originOf(CURLU* url)
{
    return {urlPart(url, CURLUPART_SCHEME).toLower(), urlPart(url, CURLUPART_HOST).toLower(),
            urlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

// What may still be sent to another origin after a redirect: headers that describe what is asked for,
// never anything that could identify or authorise (the relay's own credentials are custom headers).
bool harmlessElsewhere(const QByteArray& name)
{
    static const char* const kept[] = {"accept", "accept-encoding", "accept-language", "content-type", "range"};
    for (const char* allowed : kept)
        if (name.compare(allowed, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool brokenMidway(QByteArrayView detail)
{
    // OpenSSL reports a connection that the network dropped during the handshake as a handshake failure.
    return detail.contains("SSL_ERROR_SYSCALL") || detail.contains("reset by peer") || detail.contains("unexpected eof")
           || detail.contains("Broken pipe");
}

HttpError fromCurl(CURLcode code, const char* detail)
{
    const auto text = QString::fromUtf8(detail && *detail ? detail : curl().easy_strerror(code));
    const int number = int(code);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: // refused, no route, network unreachable
        return HttpError(Code::offline, text, number);
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError(Code::timedOut, text, number);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_SEND_FAIL_REWIND: // a reused connection died and the body could not be sent again
        return HttpError(Code::connectionLost, text, number);
    case CURLE_SSL_CONNECT_ERROR:
        return HttpError(brokenMidway(text.toUtf8()) ? Code::connectionLost : Code::tls, text, number);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpError(Code::tls, text, number);
    case CURLE_FILESIZE_EXCEEDED:
        return HttpError(Code::tooLarge, text, number);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return HttpError(Code::badRequest, text, number);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_RANGE_ERROR:
        return HttpError(Code::badResponse, text, number);
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
        return HttpError(Code::file, text, number);
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpError(Code::cancelled, text, number);
    default:
        return HttpError(Code::other, text, number);
    }
}

QByteArray trimmed(QByteArrayView text)
{
    return text.trimmed().toByteArray();
}

} // namespace

// One exchange on the wire. Owned by the engine while it runs; its callbacks come from libcurl.
struct Transfer {
    HttpRequest request;
    Completion<HttpResponse> done;
    Clock& clock;
    CURL* easy = nullptr;
    Url url;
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

    Transfer(HttpRequest r, Completion<HttpResponse> d, Clock& c) : request(std::move(r)), done(std::move(d)), clock(c)
    {
    }
    ~Transfer()
    {
        if (easy)
            curl().easy_cleanup(easy);
        if (headerList)
            curl().slist_free_all(headerList);
        if (file >= 0)
            ::close(file);
    }

    void record(std::exception_ptr error)
    {
        if (!failure)
            failure = std::move(error);
    }
    [[nodiscard]] bool stopping() const { return abandoned || failure; }
    void touch() { lastActivity = clock.uptime(); }

    void headEnded()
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

    static size_t onHeader(char* data, size_t size, size_t count, void* self)
    {
        auto& t = *static_cast<Transfer*>(self);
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

    static size_t onWrite(char* data, size_t size, size_t count, void* self)
    {
        auto& t = *static_cast<Transfer*>(self);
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

    static size_t onRead(char* buffer, size_t size, size_t count, void* self)
    {
        auto& t = *static_cast<Transfer*>(self);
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

    std::size_t readBody(std::monostate&, std::span<char>) { return 0; }
    std::size_t readBody(QByteArray& bytes, std::span<char> into)
    {
        const auto n = std::min<std::size_t>(into.size(), std::size_t(bytes.size() - bodyAt));
        std::memcpy(into.data(), bytes.constData() + bodyAt, n);
        return n;
    }
    std::size_t readBody(HttpFileBody& slice, std::span<char> into)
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
    std::size_t readBody(HttpReaderBody& reader, std::span<char> into)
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

    static int onSeek(void* self, curl_off_t offset, int origin)
    {
        auto& t = *static_cast<Transfer*>(self);
        if (origin != SEEK_SET || std::holds_alternative<HttpReaderBody>(t.request.body) || offset < 0
            || (t.bodyLength >= 0 && offset > t.bodyLength))
            return CURL_SEEKFUNC_CANTSEEK;
        t.bodyAt = offset;
        return CURL_SEEKFUNC_OK;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
    {
        auto& t = *static_cast<Transfer*>(self);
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
};

struct CurlHttpClient::Engine : std::enable_shared_from_this<Engine> {
    Clock& clock;
    CURLM* multi = nullptr;
    QTimer* timer = nullptr;
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    std::map<curl_socket_t, Watch> sockets;
    std::map<CURL*, std::shared_ptr<Transfer>> active;
    std::vector<std::shared_ptr<Transfer>> waiting; // made inside a libcurl callback, added afterwards
    int depth = 0;
    bool closing = false;
    QByteArray caFile = qgetenv("SSL_CERT_FILE");
    QByteArray caFolder = qgetenv("SSL_CERT_DIR");

    explicit Engine(Clock& c) : clock(c)
    {
        timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this] { action(CURL_SOCKET_TIMEOUT, 0); });
    }

    ~Engine()
    {
        for (auto& [easy, transfer] : active)
            curl().multi_remove_handle(multi, easy);
        active.clear();
        waiting.clear();
        if (multi)
            curl().multi_cleanup(multi);
        for (auto& [fd, watch] : sockets) {
            retire(watch.read);
            retire(watch.write);
        }
        timer->stop();
        timer->deleteLater(); // this may run inside the timer's own signal
    }

    // At the first exchange rather than with the client: a program that makes a client at its start
    // does not wait for libcurl until it has something to send.
    void start()
    {
        if (multi)
            return;
        multi = curl().multi_init();
        if (!multi)
            throw HttpError(Code::other, QStringLiteral("libcurl gave no multi handle"));
        curl().multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Engine::onSocket);
        curl().multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl().multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Engine::onTimer);
        curl().multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    }

    static void retire(QSocketNotifier*& notifier)
    {
        if (!notifier)
            return;
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    }

    void want(QSocketNotifier*& notifier, curl_socket_t fd, QSocketNotifier::Type type, bool on, int flag)
    {
        if (on && !notifier) {
            notifier = new QSocketNotifier(fd, type);
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, fd, flag] { action(fd, flag); });
        }
        if (notifier)
            notifier->setEnabled(on);
    }

    static int onSocket(CURL*, curl_socket_t fd, int what, void* self, void*)
    {
        auto& engine = *static_cast<Engine*>(self);
        if (what == CURL_POLL_REMOVE) {
            if (const auto found = engine.sockets.find(fd); found != engine.sockets.end()) {
                retire(found->second.read);
                retire(found->second.write);
                engine.sockets.erase(found);
            }
            return 0;
        }
        auto& watch = engine.sockets[fd];
        engine.want(watch.read, fd, QSocketNotifier::Read, what & CURL_POLL_IN, CURL_CSELECT_IN);
        engine.want(watch.write, fd, QSocketNotifier::Write, what & CURL_POLL_OUT, CURL_CSELECT_OUT);
        return 0;
    }

    static int onTimer(CURLM*, long milliseconds, void* self)
    {
        auto& engine = *static_cast<Engine*>(self);
        if (milliseconds < 0)
            engine.timer->stop();
        else
            engine.timer->start(int(std::min<long>(milliseconds, 24L * 3600 * 1000)));
        return 0;
    }

    void action(curl_socket_t fd, int flags)
    {
        const auto keep = shared_from_this(); // a finished exchange may destroy the client
        int running = 0;
        ++depth;
        curl().multi_socket_action(multi, fd, flags, &running);
        --depth;
        settle();
    }

    // Runs outside every libcurl call: ends finished exchanges, lets go of abandoned ones and starts
    // those that were asked for from inside a callback.
    void settle()
    {
        std::vector<std::pair<CURL*, CURLcode>> finished;
        int left = 0;
        while (CURLMsg* message = curl().multi_info_read(multi, &left))
            if (message->msg == CURLMSG_DONE)
                finished.emplace_back(message->easy_handle, message->data.result);
        for (const auto& [easy, result] : finished)
            if (const auto found = active.find(easy); found != active.end()) {
                auto transfer = found->second;
                if (transfer->abandoned)
                    detach(*transfer);
                else
                    complete(std::move(transfer), result);
            }
        std::vector<std::shared_ptr<Transfer>> dropped;
        for (const auto& [easy, transfer] : active)
            if (transfer->abandoned)
                dropped.push_back(transfer);
        for (const auto& transfer : dropped)
            detach(*transfer);
        for (auto& transfer : std::exchange(waiting, {}))
            if (!transfer->abandoned)
                add(std::move(transfer));
    }

    void detach(Transfer& transfer)
    {
        transfer.idle.cancel();
        curl().multi_remove_handle(multi, transfer.easy);
        active.erase(transfer.easy); // may free the transfer
    }

    void complete(std::shared_ptr<Transfer> transfer, CURLcode result)
    {
        detach(*transfer);
        auto error = transfer->failure;
        if (!error && result != CURLE_OK)
            error = std::make_exception_ptr(fromCurl(result, transfer->errors));
        if (!error && !transfer->headDone) {
            try {
                transfer->headEnded();
            } catch (...) {
                error = std::current_exception();
            }
        }
        HttpResponse response;
        if (!error) {
            long code = 0;
            curl().easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &code);
            response.status = int(code);
            response.headers = std::move(transfer->headers);
            response.body = std::move(transfer->body);
            response.url = transfer->request.url;
        }
        const auto done = transfer->done;
        transfer.reset();
        if (error)
            done.fail(error);
        else
            done.succeed(std::move(response));
    }

    void add(std::shared_ptr<Transfer> transfer)
    {
        if (curl().multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            transfer->done.fail(
                std::make_exception_ptr(HttpError(Code::other, QStringLiteral("libcurl refused the exchange"))));
            return;
        }
        active.emplace(transfer->easy, transfer);
        transfer->touch();
        armIdle(transfer, transfer->request.idleTimeout);
    }

    void armIdle(const std::shared_ptr<Transfer>& transfer, Duration wait)
    {
        transfer->idle = clock.after(wait, [weakEngine = weak_from_this(), weak = std::weak_ptr(transfer)] {
            const auto engine = weakEngine.lock();
            const auto alive = weak.lock();
            if (engine && alive)
                engine->idleCheck(alive);
        });
    }

    void idleCheck(const std::shared_ptr<Transfer>& transfer)
    {
        if (!active.contains(transfer->easy) || transfer->abandoned)
            return;
        if (transfer->paused) {
            armIdle(transfer, transfer->request.idleTimeout); // waiting for our own sink is not the peer's silence
            return;
        }
        const auto quiet = std::chrono::duration_cast<Duration>(clock.uptime() - transfer->lastActivity);
        if (quiet < transfer->request.idleTimeout) {
            armIdle(transfer, transfer->request.idleTimeout - quiet);
            return;
        }
        transfer->record(std::make_exception_ptr(HttpError(
            Code::timedOut, QStringLiteral("nothing moved for %1 ms").arg(transfer->request.idleTimeout.count()))));
        complete(transfer, CURLE_OPERATION_TIMEDOUT);
    }

    void unpause(const std::shared_ptr<Transfer>& transfer)
    {
        if (!transfer->paused || transfer->abandoned || !active.contains(transfer->easy))
            return;
        if (depth > 0) { // inside libcurl: once it has returned
            QMetaObject::invokeMethod(timer, [resume = transfer->resume] { resume(); }, Qt::QueuedConnection);
            return;
        }
        const auto keep = shared_from_this();
        transfer->paused = false;
        transfer->touch();
        ++depth;
        curl().easy_pause(transfer->easy, CURLPAUSE_CONT);
        --depth;
        settle();
    }

    void abandon(const std::shared_ptr<Transfer>& transfer)
    {
        transfer->abandoned = true;
        if (depth == 0 && active.contains(transfer->easy))
            detach(*transfer);
    }

    void shutdown()
    {
        closing = true;
        std::vector<std::shared_ptr<Transfer>> all;
        all.reserve(active.size());
        for (const auto& [easy, transfer] : active)
            all.push_back(transfer);
        for (auto& transfer : waiting)
            all.push_back(transfer);
        waiting.clear();
        for (const auto& transfer : all) {
            const auto done = transfer->done;
            abandon(transfer);
            done.fail(std::make_exception_ptr(HttpError(Code::cancelled, QStringLiteral("the client was closed"))));
        }
    }

    std::shared_ptr<Transfer> begin(HttpRequest request, Completion<HttpResponse> done)
    {
        if (closing)
            throw HttpError(Code::cancelled, QStringLiteral("the client was closed"));
        start();
        auto transfer = std::make_shared<Transfer>(std::move(request), std::move(done), clock);
        auto& t = *transfer;
        t.resume = [weakEngine = weak_from_this(), weak = std::weak_ptr(transfer)] {
            const auto engine = weakEngine.lock();
            if (const auto alive = weak.lock(); engine && alive)
                engine->unpause(alive);
        };
        const auto& r = t.request;
        t.url = parseUrl(r.url);
        checkScheme(t.url.get(), r.allowPlainLoopback);

        if (const auto* slice = std::get_if<HttpFileBody>(&r.body)) {
            t.file = ::open(slice->path.c_str(), O_RDONLY | O_CLOEXEC);
            if (t.file < 0)
                throw HttpError(Code::file,
                                QStringLiteral("cannot open the body file: %1").arg(systemErrorText(errno)));
            t.bodyLength = slice->length;
        } else if (const auto* bytes = std::get_if<QByteArray>(&r.body)) {
            t.bodyLength = bytes->size();
        } else if (const auto* reader = std::get_if<HttpReaderBody>(&r.body)) {
            t.bodyLength = reader->length.value_or(-1);
        }

        t.easy = curl().easy_init();
        if (!t.easy)
            throw HttpError(Code::other, QStringLiteral("libcurl gave no handle"));
        CURL* e = t.easy;
        curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl().easy_setopt(e, CURLOPT_CURLU, t.url.get());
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
        curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errors);
        curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(r.connectTimeout.count()));
        if (r.totalTimeout)
            curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, long(r.totalTimeout->count()));
        curl().easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
        curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        // Bodies come to the sink in pieces of this size: large ones cost far fewer wake-ups and writes.
        curl().easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
        curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl().easy_setopt(e, CURLOPT_XFERINFODATA, &t);

        const bool hasBody = !std::holds_alternative<std::monostate>(r.body);
        const bool wantsLength = r.method == "POST" || r.method == "PUT" || r.method == "PATCH";
        if (hasBody || wantsLength) {
            curl().easy_setopt(e, CURLOPT_UPLOAD, 1L);
            curl().easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(hasBody ? t.bodyLength : 0));
            curl().easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::onRead);
            curl().easy_setopt(e, CURLOPT_READDATA, &t);
            curl().easy_setopt(e, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
            curl().easy_setopt(e, CURLOPT_SEEKDATA, &t);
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
        auto append = [&t](const QByteArray& line) {
            auto* grown = curl().slist_append(t.headerList, line.constData());
            if (!grown)
                throw HttpError(Code::other, QStringLiteral("out of memory for headers"));
            t.headerList = grown;
        };
        if (!accept)
            append("Accept:");
        if (!expect)
            append("Expect:");
        for (const auto& [name, value] : r.headers)
            append(value.isEmpty() ? name + ';' : name + ": " + value);
        curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

        if (depth > 0)
            waiting.push_back(transfer);
        else
            add(transfer);
        return transfer;
    }
};

namespace {

// Kept by the waiting task: when the task stops waiting, the exchange stops with it.
struct Exchange {
    std::weak_ptr<CurlHttpClient::Engine> engine;
    std::weak_ptr<Transfer> transfer;
    Exchange() = default;
    Exchange(std::weak_ptr<CurlHttpClient::Engine> e, std::weak_ptr<Transfer> t)
        : engine(std::move(e)), transfer(std::move(t))
    {
    }
    Exchange(Exchange&& other) noexcept
        : engine(std::exchange(other.engine, {})), transfer(std::exchange(other.transfer, {}))
    {
    }
    ~Exchange()
    {
        const auto e = engine.lock();
        const auto t = transfer.lock();
        if (e && t)
            e->abandon(t);
    }
};

auto exchange(std::weak_ptr<CurlHttpClient::Engine> weak, HttpRequest request)
{
    return suspend<HttpResponse>(
        [weak = std::move(weak), request = std::move(request)](const Completion<HttpResponse>& done) mutable {
            const auto engine = weak.lock();
            if (!engine) {
                done.fail(std::make_exception_ptr(HttpError(Code::cancelled, QStringLiteral("the client was closed"))));
                return Exchange{};
            }
            try {
                return Exchange{weak, engine->begin(std::move(request), done)};
            } catch (...) {
                done.fail(std::current_exception());
                return Exchange{};
            }
        });
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

CurlHttpClient::CurlHttpClient(Clock& clock) : engine_(std::make_shared<Engine>(clock)) {}

CurlHttpClient::~CurlHttpClient()
{
    engine_->shutdown();
}

HttpError CurlHttpClient::errorFor(int curlCode, const char* detail)
{
    return fromCurl(CURLcode(curlCode), detail);
}

std::size_t CurlHttpClient::running() const
{
    return engine_->active.size();
}

Task<HttpResponse> CurlHttpClient::send(HttpRequest request)
{
    check(request);
    const std::weak_ptr<Engine> engine = engine_;
    if (!request.followRedirects)
        co_return co_await exchange(engine, std::move(request));

    for (int hop = 0;; ++hop) {
        auto response = co_await exchange(engine, request);
        const auto location = response.header("Location");
        if (!isRedirect(response.status) || !location)
            co_return response;
        if (hop == request.maxRedirects)
            throw HttpError(Code::badResponse, QStringLiteral("too many redirects"));
        const bool keepsBody = response.status == 307 || response.status == 308;
        if (keepsBody && std::holds_alternative<HttpReaderBody>(request.body))
            co_return response; // a streamed body cannot be sent a second time

        const auto from = parseUrl(request.url);
        Url to{curl().url_dup(from.get())};
        if (!to || curl().url_set(to.get(), CURLUPART_URL, location->constData(), 0) != CURLUE_OK)
            throw HttpError(Code::badResponse, QStringLiteral("a redirect to something that is not a URL"));
        checkScheme(to.get(), request.allowPlainLoopback);
        if (!(originOf(from.get()) == originOf(to.get())))
            std::erase_if(request.headers, [](const auto& header) { return !harmlessElsewhere(header.first); });
        if (!keepsBody && (response.status == 303 || request.method == "POST")) {
            if (request.method != "HEAD")
                request.method = "GET";
            request.body = std::monostate{};
            std::erase_if(request.headers, [](const auto& header) {
                return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
            });
        }
        request.url = urlPart(to.get(), CURLUPART_URL);
        log.debug("przekierowanie %1", response.status);
    }
}

} // namespace plivok
