#pragma once

#include "base/Task.h"
#include "platform/Http.h"

#include <QString>

#include <functional>

namespace plivok {

/// Whether the relay answers, as the requests of one mailbox link find it. It has stopped answering once
/// two requests in a row find no network, lose their connection or time out, or hear from the gateway in
/// front of it that it cannot be reached (502, 503, 504): one connection lost between answers, as after
/// a sleep, is no outage. It answers again with the next reply of any other kind. Its owner hears of each
/// change once, never of each failed request; a cancelled request, or one refused before it was sent,
/// says nothing either way. Passes every request on unchanged. Main thread.
class RelayReach final : public HttpClient {
public:
    /// `changed` gets whether the relay now answers and, when it does not, a short reason for the log.
    RelayReach(HttpClient& http, std::function<void(bool answering, const QString& reason)> changed);

    [[nodiscard]] Task<HttpResponse> send(HttpRequest request) override;

    [[nodiscard]] bool answering() const { return answering_; }

private:
    void failed(const QString& reason);
    void answered();

    HttpClient& http_;
    std::function<void(bool, const QString&)> changed_;
    bool answering_ = true;
    int failuresInRow_ = 0;
};

} // namespace plivok
