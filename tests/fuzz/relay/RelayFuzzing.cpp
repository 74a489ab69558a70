/*
 * Plays the relay server inside the process: CannedHttp gives one reply to every request, and
 * drive runs each client call to its end and accepts only RelayAPIError and BoxClientError.
 * sealedMeta needs no transport; it reads, opens and seals the description directly. Any other
 * exception escapes to the fuzzer, and a failed require aborts.
 */
#include "tests/fuzz/relay/RelayFuzzing.h"

#include "base/Clock.h"
#include "base/Json.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/RelayClient.h"
#include "kit/relay/RelayCrypto.h"
#include "kit/relay/RelayError.h"
#include "kit/relay/ShareMeta.h"
#include "platform/Http.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <functional>

namespace plivok::fuzz {

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

/// Answers at once, so every client call runs to its end inside the call that starts it.
class CannedHttp final : public HttpClient {
public:
    explicit CannedHttp(HttpResponse response) : response_(std::move(response)) {}

    Task<HttpResponse> send(HttpRequest request) override
    {
        HttpClient::check(request);
        HttpResponse response = response_;
        // A limit of 0 means none. With a limit of 100 and a body of 150 bytes, a request that
        // allows cutting gets the first 100, and another gets tooLarge. The clients must turn that
        // HttpError into an error of their own, since drive does not accept it.
        if (response.body.size() > request.replyLimit && request.replyLimit > 0 && request.cutReply)
            response.body.truncate(qsizetype(request.replyLimit));
        else if (response.body.size() > request.replyLimit && request.replyLimit > 0)
            throw HttpError(HttpError::Code::tooLarge, QStringLiteral("reply too large"));
        co_return response;
    }

private:
    HttpResponse response_;
};

/// Runs one call; only the clients' own refusals may come out of it.
template <class T>
void drive(Task<T> task)
{
    bool finished = false;
    std::exception_ptr error;
    Scope scope{[](const std::exception_ptr&) { std::abort(); }};
    // The lambda captures nothing and takes all it needs as parameters, because parameters live in
    // the coroutine's frame while captures would go with the temporary lambda. The two references
    // point at locals of drive, so the task must end before drive returns.
    scope.spawn([](Task<T> inner, bool& finished, std::exception_ptr& error) -> Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    }(std::move(task), finished, error));
    // Still false if the call waits for anything that the canned reply does not complete.
    require(finished);
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const RelayAPIError&) {
    } catch (const BoxClientError&) {
    }
}

} // namespace

void relayReply(QByteArrayView input)
{
    static constexpr std::array statuses{200, 201, 204, 400, 401, 403, 404, 409, 410, 413, 429, 500, 503};
    HttpResponse response;
    if (!input.isEmpty()) {
        // The remainder maps any byte onto the 13 statuses: 14 gives index 1, which is 201. Empty
        // input leaves the response as it was built.
        response.status = statuses[std::uint8_t(input[0]) % statuses.size()];
        response.body = input.sliced(1).toByteArray();
    }
    CannedHttp http{response};
    ManualClock clock;
    const UrlText server = *UrlText::parse(u"https://relay.example");
    const QString share = QStringLiteral("share");

    RelayClient relay{RelayAccount{server, QStringLiteral("tokentokentokentoken")}, http};
    drive(relay.currentDevice());
    drive(relay.createShare(2, ShareTTL::hour, 1000));
    drive(relay.setShareTTL(share, ShareTTL::day));
    drive(relay.shareStatus(share));
    drive(relay.setOpens(share, UnixTime{1'800'000'000.5}));
    drive(relay.extras());
    drive(relay.supportsPassword());
    drive(relay.supportsFormat(2));
    (void)ServerExtras::fromHealth(response.body);

    BoxClient box{server, http, clock};
    // Made anew on each run, so the requests differ between runs of one input; the reply does not.
    const BoxKeys keys = BoxKeys::generate();
    drive(box.registerBox(keys, QStringLiteral("token")));
    drive(box.registerDevice(DeviceKind::mac, QStringLiteral("token")));
    drive(box.registerPushHandle(QStringLiteral("00ab"), PushEnvironment::sandbox, PushKind::alert));
    drive(box.createLinkPoster(keys.ownPost, LinkTTL::day, keys.box, keys.readKey));
    drive(box.checkBox(keys.box, keys.readKey));
    drive(box.listDeliveries(0, keys.box, keys.readKey));
    drive(box.parcelState(QStringLiteral("d"), QStringLiteral("u")));
    drive(box.shareStatus(share));
}

void sealedMeta(QByteArrayView input)
{
    try {
        const ShareMeta meta = ShareMeta::fromJson(input);
        require(ShareMeta::fromJson(meta.toJson()) == meta);
    } catch (const JsonError&) {
    }

    // A fixed key of counting bytes, so that an input sealed under it beforehand can open here.
    ShareKey key;
    for (std::size_t i = 0; i < key.raw.size(); ++i)
        key.raw[i] = std::uint8_t(i);
    try {
        (void)RelayCrypto::openMeta(input, key);
    } catch (const RelayError& error) {
        // Bytes that open but do not read must also come out as badMeta; a JsonError would escape
        // here.
        require(error.which() == RelayError::Case::badMeta);
    }
    // Sealed under the right key, the description must open to what reading it plainly gives.
    try {
        const ShareMeta meta = ShareMeta::fromJson(input);
        const QByteArray sealed = RelayCrypto::sealMeta(meta, key, QByteArray(12, '\x01'));
        require(RelayCrypto::openMeta(sealed, key) == meta);
    } catch (const JsonError&) {
    } catch (const RelayError& error) {
        // Text that reads plainly may still be refused by sealing or opening, but only as badMeta.
        require(error.which() == RelayError::Case::badMeta);
    }
}

} // namespace plivok::fuzz
