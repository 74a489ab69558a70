#include "platform/CurlHttpClient.h"

#include "base/Log.h"
#include "platform/CurlEngine.h"
#include "platform/CurlError.h"
#include "platform/CurlLibrary.h"
#include "platform/CurlUrl.h"

#include <algorithm>
#include <utility>

namespace plivok {

namespace {

constexpr Log log{"http"};

using Code = HttpError::Code;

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

// Kept by the waiting task: when the task stops waiting, the exchange stops with it.
struct Exchange {
    std::weak_ptr<CurlHttpClient::Engine> engine;
    std::weak_ptr<CurlTransfer> transfer;
    Exchange() = default;
    Exchange(std::weak_ptr<CurlHttpClient::Engine> e, std::weak_ptr<CurlTransfer> t)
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
    return curlError(CURLcode(curlCode), detail);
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

        const auto from = CurlUrl::parse(request.url);
        CurlUrl::Handle to{CurlLibrary::get().url_dup(from.get())};
        if (!to || CurlLibrary::get().url_set(to.get(), CURLUPART_URL, location->constData(), 0) != CURLUE_OK)
            throw HttpError(Code::badResponse, QStringLiteral("a redirect to something that is not a URL"));
        CurlUrl::checkScheme(to.get(), request.allowPlainLoopback);
        if (!(CurlUrl::originOf(from.get()) == CurlUrl::originOf(to.get())))
            std::erase_if(request.headers, [](const auto& header) { return !harmlessElsewhere(header.first); });
        if (!keepsBody && (response.status == 303 || request.method == "POST")) {
            if (request.method != "HEAD")
                request.method = "GET";
            request.body = std::monostate{};
            std::erase_if(request.headers, [](const auto& header) {
                return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
            });
        }
        request.url = CurlUrl::part(to.get(), CURLUPART_URL);
        log.debug("przekierowanie %1", response.status);
    }
}

} // namespace plivok
