#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "platform/HttpError.h"

#include <QByteArray>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace plivok {

using HttpHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

/// A request body read from a file: `length` bytes from `offset`. The file must hold them all.
struct HttpFileBody {
    std::filesystem::path path;
    qint64 offset = 0;
    qint64 length = 0;
};

/// A request body produced while it is sent. `read` fills the span and gives how many bytes it wrote,
/// 0 at the end; an exception from it stops the exchange and reaches the caller. Called on the client's
/// thread. Without a length the body goes out in chunks; such a body cannot be sent twice.
struct HttpReaderBody {
    std::function<std::size_t(std::span<char>)> read;
    std::optional<qint64> length;
};

using HttpBody = std::variant<std::monostate, QByteArray, HttpFileBody, HttpReaderBody>;

/// The head of a reply: what a sink learns before the first body byte.
struct HttpHead {
    int status = 0;
    HttpHeaders headers;

    /// The first header of that name, compared without regard to case.
    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const;
};

/// Takes the body of a successful (2xx) reply as it streams in. An exception from either call stops the
/// exchange at once, and the task fails with that exception.
class HttpSink {
public:
    virtual ~HttpSink() = default;
    virtual void begin(const HttpHead& head) = 0;
    virtual void write(std::span<const char> bytes) = 0;
    /// Whether the sink takes more bytes now. One that says no keeps `resume` and calls it once it can,
    /// later on the client's thread and never from inside these calls; meanwhile the exchange holds
    /// the bytes back, and the wait does not count as idle time.
    virtual bool ready([[maybe_unused]] const std::function<void()>& resume) { return true; }
};

struct HttpRequest {
    QByteArray method = "GET";
    /// Sent exactly as given: nothing is re-encoded or normalised.
    QByteArray url;
    /// Sent as given, in order. A name or value with CR, LF or NUL is refused before anything is sent.
    HttpHeaders headers;
    HttpBody body;

    /// Most bytes of a reply body kept in memory. A reply that announces or streams more stops with
    /// tooLarge at the first byte beyond it. With a sink this bounds only the bodies of other statuses.
    qint64 replyLimit = 1 << 20;
    /// Keeps the first replyLimit bytes of such a body and reads past the rest, instead of stopping with
    /// tooLarge: for callers that need only the start of a refusal, whatever its length.
    bool cutReply = false;
    std::shared_ptr<HttpSink> sink;

    /// Called with the body bytes sent and received so far, as they move.
    std::function<void(qint64 sent, qint64 received)> progress;

    /// The longest time without a byte moving either way; the exchange then fails with timedOut.
    Duration idleTimeout = std::chrono::seconds{60};
    Duration connectTimeout = std::chrono::seconds{30};
    /// No limit on the whole exchange unless one is asked for: long polls and large files need none.
    std::optional<Duration> totalTimeout;

    /// Redirects are answers like any other unless this is set. When followed, credentials and cookies
    /// are dropped as soon as the target is another origin, and https never leads to http.
    bool followRedirects = false;
    int maxRedirects = 5;

    /// Plain http, to a loopback address only. For tests of callers against a local server.
    bool allowPlainLoopback = false;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    /// Empty when a sink took a 2xx body.
    QByteArray body;
    /// The URL that gave this reply, after redirects.
    QByteArray url;

    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const;
};

/// Runs HTTP exchanges. Components take one as a constructor argument, so tests can give a fake.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    /// One exchange. Fails with HttpError, or with what a sink or body reader threw; any status is a
    /// response. Destroying the task stops the exchange at once.
    [[nodiscard]] virtual Task<HttpResponse> send(HttpRequest request) = 0;

    /// Throws HttpError(badRequest) when the request must not be sent: headers that could split, a
    /// method that is not a token, a URL with spaces or control characters.
    static void check(const HttpRequest& request);
};

} // namespace plivok
