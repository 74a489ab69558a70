#pragma once

#include "base/Clock.h"
#include "platform/CurlHttpClient.h"
#include "platform/CurlTransfer.h"

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <map>
#include <memory>
#include <vector>

namespace plivok {

/// libcurl's multi handle, driven by the event loop of the thread that made it: its sockets become
/// notifiers and its timeout a timer. Exchanges are added, resumed, timed for idleness and ended here,
/// and added, resumed or let go only outside libcurl's own calls.
struct CurlHttpClient::Engine : std::enable_shared_from_this<Engine> {
    Clock& clock;
    CURLM* multi = nullptr;
    QTimer* timer = nullptr;
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    std::map<curl_socket_t, Watch> sockets;
    std::map<CURL*, std::shared_ptr<CurlTransfer>> active;
    std::vector<std::shared_ptr<CurlTransfer>> waiting; // made inside a libcurl callback, added afterwards
    int depth = 0;
    bool closing = false;
    QByteArray caFile = qgetenv("SSL_CERT_FILE");
    QByteArray caFolder = qgetenv("SSL_CERT_DIR");

    explicit Engine(Clock& c);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// A new exchange, on the wire at once or as soon as libcurl has returned. Throws HttpError.
    std::shared_ptr<CurlTransfer> begin(HttpRequest request, Completion<HttpResponse> done);
    /// The waiting task is gone: the exchange leaves the wire without completing.
    void abandon(const std::shared_ptr<CurlTransfer>& transfer);
    /// Every exchange still running fails with cancelled, and no new one begins.
    void shutdown();

private:
    void start();
    static void retire(QSocketNotifier*& notifier);
    void want(QSocketNotifier*& notifier, curl_socket_t fd, QSocketNotifier::Type type, bool on, int flag);
    static int onSocket(CURL*, curl_socket_t fd, int what, void* self, void*);
    static int onTimer(CURLM*, long milliseconds, void* self);
    void action(curl_socket_t fd, int flags);
    void settle();
    void detach(CurlTransfer& transfer);
    void complete(std::shared_ptr<CurlTransfer> transfer, CURLcode result);
    void add(std::shared_ptr<CurlTransfer> transfer);
    void armIdle(const std::shared_ptr<CurlTransfer>& transfer, Duration wait);
    void idleCheck(const std::shared_ptr<CurlTransfer>& transfer);
    void unpause(const std::shared_ptr<CurlTransfer>& transfer);
};

} // namespace plivok
