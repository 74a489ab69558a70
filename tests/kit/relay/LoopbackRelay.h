#pragma once

#include "base/Clock.h"
#include "base/UrlText.h"
#include "platform/CurlHttpClient.h"

#include "tests/platform/TestServer.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace plivok::test {

/// A relay stand-in on loopback HTTPS: it records every request and answers each with the next
/// scripted reply, or with the standing one when the script has run out.
class LoopbackRelay {
public:
    using Reply = std::function<void(const httplib::Request&, httplib::Response&)>;

    struct Seen {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;

        [[nodiscard]] std::string header(const char* name) const;
        [[nodiscard]] bool has(const char* name) const { return headers.count(name) > 0; }
    };

    LoopbackRelay();

    /// Answers every request from now on that the script does not.
    void always(Reply reply);
    void then(Reply reply);
    /// A reply of this status and body.
    static Reply answer(int status, const std::string& body = {}, const std::string& type = "application/json");

    [[nodiscard]] std::vector<Seen> seen() const;
    [[nodiscard]] std::size_t count() const;
    [[nodiscard]] UrlText server() const;
    [[nodiscard]] HttpClient& http() { return http_; }

private:
    void serve(const httplib::Request& request, httplib::Response& response);

    // The server comes first: making it points the trusted certificates at its authority.
    TestServer server_;
    SystemClock clock_;
    CurlHttpClient http_{clock_};
    mutable std::mutex lock_;
    std::deque<Reply> script_;
    Reply standing_ = answer(200, "{}");
    std::vector<Seen> seen_;
};

} // namespace plivok::test
