#pragma once

#include <QString>

#include <stdexcept>

namespace plivok {

/// Why an HTTP exchange gave no response. An HTTP status is never one of these: a reply with any status
/// is a response.
class HttpError : public std::runtime_error {
public:
    enum class Code {
        offline,        // no name resolution, no route, nobody listening: the network is not there
        connectionLost, // the connection broke after it was made, or the reply was cut short
        timedOut,       // nothing moved for the idle time, or the connection was not made in time
        tls,            // the peer's certificate or the TLS handshake failed
        tooLarge,       // the reply is longer than the caller allows
        badRequest,     // refused before sending: a bad URL, header or body
        badResponse,    // the peer does not speak HTTP as it should
        file,           // a body file could not be read, or a reply file not written
        cancelled,      // the client went away before the exchange ended
        other,
    };

    HttpError(Code code, const QString& detail, int transportCode = 0);

    [[nodiscard]] Code code() const noexcept { return code_; }
    /// The transport's own number for the failure, for the log; 0 when there is none.
    [[nodiscard]] int transportCode() const noexcept { return transportCode_; }
    /// True when the failure says the network is missing or failed on the way: offline, a lost
    /// connection or a time-out. These are worth trying again later.
    [[nodiscard]] bool networkDown() const noexcept
    {
        return code_ == Code::offline || code_ == Code::connectionLost || code_ == Code::timedOut;
    }

    [[nodiscard]] static const char* name(Code code) noexcept;

private:
    Code code_;
    int transportCode_;
};

} // namespace plivok
