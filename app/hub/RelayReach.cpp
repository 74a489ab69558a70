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
        if (failure->networkDown())
            note(false, QString::fromUtf8(HttpError::name(failure->code())));
        throw *failure;
    }
    if (gatewayLost(response->status))
        note(false, QStringLiteral("HTTP %1").arg(response->status));
    else
        note(true, {});
    co_return std::move(*response);
}

void RelayReach::note(bool answering, const QString& reason)
{
    if (answering == answering_)
        return;
    answering_ = answering;
    if (changed_)
        changed_(answering, reason);
}

} // namespace plivok
