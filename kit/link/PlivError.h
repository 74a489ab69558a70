#pragma once

#include <QString>

#include <exception>
#include <string>

namespace plivok {

/// A local-link connection that failed. Only `connectionFailed` carries words: the system's, for the log.
class PlivError : public std::exception {
public:
    enum class Case {
        connectionFailed, ///< the network or TLS reported an error
        timeout,          ///< a deadline passed first
        cancelled,        ///< the connection was cancelled before it was ready
        rejected,         ///< the other end refused: no acknowledgement, or a suite other than the link's
        sourceChanged,    ///< a file gave fewer bytes than its header announced
    };

    explicit PlivError(Case which, QString detail = {});
    static PlivError connectionFailed(QString detail) { return PlivError{Case::connectionFailed, std::move(detail)}; }

    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] const QString& detail() const { return detail_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const PlivError& a, const PlivError& b)
    {
        return a.which_ == b.which_ && (a.which_ != Case::connectionFailed || a.detail_ == b.detail_);
    }

private:
    Case which_;
    QString detail_;
    std::string what_;
};

} // namespace plivok
