#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace plivok {

/// Failures a test arms on the stand-in relay. Each one is keyed by a request path such as
/// "/api/object" and is used up by the requests it hits; the relay's state is never touched by it.
class RelayFaults {
public:
    /// What the body of one request meets, taken once when it starts.
    struct Plan {
        std::optional<std::int64_t> cutAfter; ///< drop the connection after this many body bytes
        std::chrono::milliseconds pause{0};   ///< wait this long before each piece of a body
    };

    /// The next `count` requests to `path` are answered `status` without being handled.
    void failNext(const std::string& path, int count, int status = 503);
    /// The next `count` requests to `path` lose their connection after `bytes` bytes of body: of the
    /// request's body for uploads, else of the reply's.
    void cutAfter(const std::string& path, std::int64_t bytes, int count = 1);
    /// The next `count` requests to `path` move their body slowly, `pause` before each piece.
    void slowBody(const std::string& path, std::chrono::milliseconds pause, int count = 1);
    void clear();

    /// The status to answer a request with instead of handling it, when one is armed.
    [[nodiscard]] std::optional<int> refusal(const std::string& path);
    /// What a request's body meets.
    [[nodiscard]] Plan take(const std::string& path);

private:
    struct Armed {
        int count = 0;
        int status = 0;
        std::int64_t bytes = 0;
        std::chrono::milliseconds pause{0};
    };
    static bool use(std::map<std::string, Armed>& armed, const std::string& path, Armed& found);

    std::mutex lock_;
    std::map<std::string, Armed> failures_, cuts_, slows_;
};

} // namespace plivok
