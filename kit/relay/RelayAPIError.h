#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace plivok {

/// The relay refused a request, or answered with something that cannot be used. Failures of the
/// transport itself are HttpError and pass through unchanged.
class RelayAPIError : public std::exception {
public:
    enum class Case {
        server,          ///< a status without a case of its own; carries the status
        status,          ///< a mailbox refusal below 500 without a case of its own; status and error code
        unauthorized,    ///< 401
        notFound,        ///< 404
        gone,            ///< 410
        quota,           ///< 507
        tooLarge,        ///< 413
        rateLimited,     ///< 429
        invalidResponse, ///< a reply that is too long or does not read as it must
        boxFull,         ///< 429 with "box_full", from the mailbox client
        locked,          ///< 410 with "locked", from the account client
    };

    explicit RelayAPIError(Case which) : RelayAPIError(which, 0, std::nullopt) {}
    /// The case's name, for the log.
    [[nodiscard]] static const char* caseName(Case which);
    [[nodiscard]] static RelayAPIError server(int httpStatus) { return {Case::server, httpStatus, std::nullopt}; }
    [[nodiscard]] static RelayAPIError status(int httpStatus, std::optional<QString> code)
    {
        return {Case::status, httpStatus, std::move(code)};
    }

    [[nodiscard]] Case which() const noexcept { return which_; }
    /// The HTTP status of `server` and `status`; 0 for the other cases.
    [[nodiscard]] int httpStatus() const noexcept { return httpStatus_; }
    /// The relay's error code of `status`, when it gave one.
    [[nodiscard]] const std::optional<QString>& code() const noexcept { return code_; }

    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const RelayAPIError& a, const RelayAPIError& b)
    {
        return a.which_ == b.which_ && a.httpStatus_ == b.httpStatus_ && a.code_ == b.code_;
    }

private:
    RelayAPIError(Case which, int httpStatus, std::optional<QString> code);

    Case which_;
    int httpStatus_;
    std::optional<QString> code_;
    std::string what_;
};

/// A reply body longer than the caller allows.
class ResponseTooLarge : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "relay reply too large"; }
};

} // namespace plivok
