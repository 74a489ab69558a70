#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <set>

namespace plivok {

class HttpError;

/// One reading of any error of sending or of a relay request: worth trying again or not, what the owner
/// is told, and a short reason for the log.
struct SendFailure {
    /// The numbers by which the network's failures are told: the device is offline or cannot reach it.
    [[nodiscard]] static const std::set<int>& offlineCodes();
    /// The number of a transport failure: one of the offline codes when the network is missing or failed
    /// on the way, another negative number otherwise.
    [[nodiscard]] static int code(const HttpError& error);

    [[nodiscard]] static bool isTransient(std::exception_ptr error);
    /// The owner's words, when the error has its own; otherwise the caller uses its own.
    [[nodiscard]] static std::optional<QString> message(std::exception_ptr error);
    [[nodiscard]] static QString logReason(std::exception_ptr error);
    [[nodiscard]] static QString offlineText();
};

} // namespace plivok
