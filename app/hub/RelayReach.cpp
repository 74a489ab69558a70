/*
 * Forwards requests to a wrapped client and sorts their results into failed() or answered(), whose
 * shared count and flag decide when the owner is called.
 */
#include "app/hub/RelayReach.h"

namespace plivok {

namespace {

bool gatewayLost(int status)
{
    return status == 502 || status == 503 || status == 504;
}

} // namespace

RelayReach::RelayReach(HttpClient& http, std::function<void(bool, const QString&)> changed)
    : http_(http), changed_(std::move(changed))
{
}

Task<HttpResponse> RelayReach::send(HttpRequest request)
{
    std::optional<HttpResponse> response;
    std::optional<HttpError> failure;
    try {
        response = co_await http_.send(std::move(request));
    } catch (const HttpError& error) {
        failure = error;
    }
    if (failure) {
        // Other errors leave the count as it stands, so 503, a cancelled request and then 504
        // still make two in a row.
        if (failure->networkDown())
            failed(QString::fromUtf8(HttpError::name(failure->code())));
        throw *failure;
    }
    if (gatewayLost(response->status))
        failed(QStringLiteral("HTTP %1").arg(response->status));
    else
        answered();
    co_return std::move(*response);
}

void RelayReach::failed(const QString& reason)
{
    // A first 503 makes the count 1 and returns; a second makes it 2 and flips the flag; a third
    // returns because answering_ is already false.
    if (++failuresInRow_ < 2 || !answering_)
        return;
    answering_ = false;
    if (changed_)
        changed_(false, reason);
}

void RelayReach::answered()
{
    failuresInRow_ = 0;
    if (answering_)
        return;
    answering_ = true;
    if (changed_)
        changed_(true, {});
}

} // namespace plivok
