/*
 * Runs libcurl's multi interface on Qt's event loop. libcurl says through onSocket and onTimer
 * what to wait for; the notifiers and the timer then call action, which drives libcurl and
 * afterwards settles what has finished. A transfer goes from begin into active, or into waiting
 * when libcurl is on the call stack, and leaves through complete or detach. depth counts the calls
 * into libcurl in progress, and while it is above zero handles are neither added nor removed.
 * Completions may destroy the client, so the code that runs them holds the engine alive.
 */
#include "platform/CurlEngine.h"

#include "platform/CurlError.h"
#include "platform/CurlLibrary.h"

#include <algorithm>
#include <utility>

namespace plivok {

namespace {

using Code = HttpError::Code;

const CurlLibrary& curl()
{
    return CurlLibrary::get();
}

} // namespace

CurlHttpClient::Engine::Engine(Clock& c) : clock(c)
{
    timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [this] { action(CURL_SOCKET_TIMEOUT, 0); });
}

// The order matters: handles leave the multi before their transfers are freed, and the multi is
// cleaned up while sockets and timer still exist, because libcurl may call onSocket or onTimer
// until then.
CurlHttpClient::Engine::~Engine()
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
void CurlHttpClient::Engine::start()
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

void CurlHttpClient::Engine::retire(QSocketNotifier*& notifier)
{
    if (!notifier)
        return;
    // Disabled at once but deleted later, since this can run inside the notifier's own signal, by
    // way of action and onSocket.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

void CurlHttpClient::Engine::want(QSocketNotifier*& notifier, curl_socket_t fd, QSocketNotifier::Type type, bool on,
                                  int flag)
{
    // A notifier is made when its direction is first wanted and after that only switched on and
    // off. If libcurl asks for CURL_POLL_IN and later CURL_POLL_OUT, the read notifier stays but
    // is disabled.
    if (on && !notifier) {
        notifier = new QSocketNotifier(fd, type);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, fd, flag] { action(fd, flag); });
    }
    if (notifier)
        notifier->setEnabled(on);
}

int CurlHttpClient::Engine::onSocket(CURL*, curl_socket_t fd, int what, void* self, void*)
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

int CurlHttpClient::Engine::onTimer(CURLM*, long milliseconds, void* self)
{
    auto& engine = *static_cast<Engine*>(self);
    // A negative wait means no timer. Zero fires from the event loop, as libcurl must not be
    // entered again from its own callback. Long waits are cut to 86,400,000 ms, which fits an int;
    // waking early does no harm.
    if (milliseconds < 0)
        engine.timer->stop();
    else
        engine.timer->start(int(std::min<long>(milliseconds, 24L * 3600 * 1000)));
    return 0;
}

void CurlHttpClient::Engine::action(curl_socket_t fd, int flags)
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
void CurlHttpClient::Engine::settle()
{
    // Collected first, because a message does not outlive the removal of its handle, and the
    // completions below may begin or abandon other transfers.
    std::vector<std::pair<CURL*, CURLcode>> finished;
    int left = 0;
    while (CURLMsg* message = curl().multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            finished.emplace_back(message->easy_handle, message->data.result);
    // Looked up again for each one, as an earlier completion may have detached it.
    for (const auto& [easy, result] : finished)
        if (const auto found = active.find(easy); found != active.end()) {
            auto transfer = found->second;
            if (transfer->abandoned)
                detach(*transfer);
            else
                complete(std::move(transfer), result);
        }
    // A separate list, since detach erases from active and would upset a loop over it.
    std::vector<std::shared_ptr<CurlTransfer>> dropped;
    for (const auto& [easy, transfer] : active)
        if (transfer->abandoned)
            dropped.push_back(transfer);
    for (const auto& transfer : dropped)
        detach(*transfer);
    // waiting is emptied before the loop, so a completion that runs when add is refused cannot
    // change the list being walked.
    for (auto& transfer : std::exchange(waiting, {}))
        if (!transfer->abandoned)
            add(std::move(transfer));
}

void CurlHttpClient::Engine::detach(CurlTransfer& transfer)
{
    transfer.idle.cancel();
    curl().multi_remove_handle(multi, transfer.easy);
    // Comes last: callers that need the transfer afterwards must hold their own pointer.
    active.erase(transfer.easy); // may free the transfer
}

void CurlHttpClient::Engine::complete(std::shared_ptr<CurlTransfer> transfer, CURLcode result)
{
    detach(*transfer);
    // An error noted in the transfer itself wins over libcurl's result, which is used only when
    // there is none.
    auto error = transfer->failure;
    if (!error && result != CURLE_OK)
        error = std::make_exception_ptr(curlError(result, transfer->errors));
    // A head not yet marked as ended is ended here, and what that throws fails the exchange.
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
    // The completion is copied out and this reference dropped before the call, because the
    // callback may begin new exchanges or destroy the client. Nothing of the engine is used after
    // it.
    const auto done = transfer->done;
    transfer.reset();
    if (error)
        done.fail(error);
    else
        done.succeed(std::move(response));
}

void CurlHttpClient::Engine::add(std::shared_ptr<CurlTransfer> transfer)
{
    if (curl().multi_add_handle(multi, transfer->easy) != CURLM_OK) {
        // The transfer never entered active, so its completion is called straight from here.
        transfer->done.fail(
            std::make_exception_ptr(HttpError(Code::other, QStringLiteral("libcurl refused the exchange"))));
        return;
    }
    active.emplace(transfer->easy, transfer);
    // Starts the quiet period now, so time spent in waiting does not count.
    transfer->touch();
    armIdle(transfer, transfer->request.idleTimeout);
}

void CurlHttpClient::Engine::armIdle(const std::shared_ptr<CurlTransfer>& transfer, Duration wait)
{
    // The transfer owns this timer, so a strong pointer in the callback would keep the transfer
    // alive through itself.
    transfer->idle = clock.after(wait, [weakEngine = weak_from_this(), weak = std::weak_ptr(transfer)] {
        const auto engine = weakEngine.lock();
        const auto alive = weak.lock();
        if (engine && alive)
            engine->idleCheck(alive);
    });
}

void CurlHttpClient::Engine::idleCheck(const std::shared_ptr<CurlTransfer>& transfer)
{
    if (!active.contains(transfer->easy) || transfer->abandoned)
        return;
    if (transfer->paused) {
        armIdle(transfer, transfer->request.idleTimeout); // waiting for our own sink is not the peer's silence
        return;
    }
    // Activity only moves lastActivity and leaves the timer alone. With a limit of 30 s and the
    // last bytes at 20 s, the check at 30 s finds 10 s of quiet and waits 20 s more.
    const auto quiet = std::chrono::duration_cast<Duration>(clock.uptime() - transfer->lastActivity);
    if (quiet < transfer->request.idleTimeout) {
        armIdle(transfer, transfer->request.idleTimeout - quiet);
        return;
    }
    transfer->record(std::make_exception_ptr(HttpError(
        Code::timedOut, QStringLiteral("nothing moved for %1 ms").arg(transfer->request.idleTimeout.count()))));
    complete(transfer, CURLE_OPERATION_TIMEDOUT);
}

void CurlHttpClient::Engine::unpause(const std::shared_ptr<CurlTransfer>& transfer)
{
    if (!transfer->paused || transfer->abandoned || !active.contains(transfer->easy))
        return;
    if (depth > 0) { // inside libcurl: once it has returned
        // Goes through resume so that all conditions are tested again when it runs. With timer as
        // its context, the call is dropped if the timer is destroyed first.
        QMetaObject::invokeMethod(timer, [resume = transfer->resume] { resume(); }, Qt::QueuedConnection);
        return;
    }
    const auto keep = shared_from_this();
    // Cleared before the call, because libcurl may deliver held data from within easy_pause and
    // the transfer may pause again at once. touch keeps the pause from counting as silence.
    transfer->paused = false;
    transfer->touch();
    ++depth;
    curl().easy_pause(transfer->easy, CURLPAUSE_CONT);
    --depth;
    settle();
}

// Does not call the completion. Inside libcurl, or for a transfer still in waiting, only the mark
// is set, and settle then detaches or skips it.
void CurlHttpClient::Engine::abandon(const std::shared_ptr<CurlTransfer>& transfer)
{
    transfer->abandoned = true;
    if (depth == 0 && active.contains(transfer->easy))
        detach(*transfer);
}

void CurlHttpClient::Engine::shutdown()
{
    // Set first, so a completion below that tries to begin another exchange gets an exception.
    closing = true;
    // A copy of both lists, as abandon erases from active while the loop runs.
    std::vector<std::shared_ptr<CurlTransfer>> all;
    all.reserve(active.size());
    for (const auto& [easy, transfer] : active)
        all.push_back(transfer);
    for (auto& transfer : waiting)
        all.push_back(transfer);
    waiting.clear();
    for (const auto& transfer : all) {
        // Each transfer is abandoned before its completion hears of it, so settle will not
        // complete it a second time.
        const auto done = transfer->done;
        abandon(transfer);
        done.fail(std::make_exception_ptr(HttpError(Code::cancelled, QStringLiteral("the client was closed"))));
    }
}

std::shared_ptr<CurlTransfer> CurlHttpClient::Engine::begin(HttpRequest request, Completion<HttpResponse> done)
{
    if (closing)
        throw HttpError(Code::cancelled, QStringLiteral("the client was closed"));
    start();
    auto transfer = std::make_shared<CurlTransfer>(std::move(request), std::move(done), clock);
    // Weak pointers again: the transfer holds this function, and must not thereby hold itself or
    // the engine.
    transfer->resume = [weakEngine = weak_from_this(), weak = std::weak_ptr(transfer)] {
        const auto engine = weakEngine.lock();
        if (const auto alive = weak.lock(); engine && alive)
            engine->unpause(alive);
    };
    transfer->prepare(caFile, caFolder);
    // libcurl does not allow a handle to be added from inside its callbacks, so settle adds it
    // after the current call.
    if (depth > 0)
        waiting.push_back(transfer);
    else
        add(transfer);
    // If add was refused, the completion has already been called by now.
    return transfer;
}

} // namespace plivok
