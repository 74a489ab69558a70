#pragma once

#include <QString>

#include <exception>
#include <string>

namespace plivok {

/// Why a byte-level cleaner refused a file. The text is a diagnostic for the log, never shown to the owner;
/// any CleanError only sends the file on to the next route.
class CleanError : public std::exception {
public:
    enum class Kind {
        malformed,   ///< the file breaks its format's rules, a read would leave it, or a number is too large
        unsupported, ///< well formed, but uses something the cleaner does not handle
    };

    CleanError(Kind kind, QString message);

    static CleanError malformed(QString message) { return {Kind::malformed, std::move(message)}; }
    static CleanError unsupported(QString message) { return {Kind::unsupported, std::move(message)}; }

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

    bool operator==(const CleanError& other) const { return kind_ == other.kind_ && message_ == other.message_; }

private:
    Kind kind_;
    QString message_;
    std::string utf8_;
};

} // namespace plivok
