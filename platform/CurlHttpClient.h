#pragma once

#include "base/Clock.h"
#include "platform/Http.h"

#include <memory>

namespace plivok {

/// HTTP over libcurl's multi interface, driven by the event loop of the thread that made it; every
/// callback, sink and progress call comes on that thread. Certificates are always checked against the
/// system's store, or against SSL_CERT_FILE and SSL_CERT_DIR when they are set. Only https is spoken,
/// except to loopback when a request allows it.
class CurlHttpClient final : public HttpClient {
public:
    /// `clock` times the idle limit of every exchange; it must outlive the client.
    explicit CurlHttpClient(Clock& clock);
    /// Exchanges still running fail with cancelled.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    [[nodiscard]] Task<HttpResponse> send(HttpRequest request) override;

    /// Exchanges now on the wire.
    [[nodiscard]] std::size_t running() const;

    /// The error for one of libcurl's result codes, with libcurl's description of it.
    [[nodiscard]] static HttpError errorFor(int curlCode, const char* detail);

    struct Engine;

private:
    std::shared_ptr<Engine> engine_;
};

} // namespace plivok
