#pragma once

#include <exception>

namespace plivok {

/// Why a parcel was not sent, for reasons the sender itself finds.
class ParcelSenderError : public std::exception {
public:
    enum class Case {
        cannotReceive, ///< the card names no relay server, mailbox or post
        noSources,     ///< nothing to send
        tooManyFiles,  ///< more than 100 files
        tooLarge,      ///< the objects would pass 2 GiB
        recipientGone, ///< the relay no longer knows the recipient's mailbox
        changed,       ///< a file changed while it was read, so no whole copy of it was made
    };

    explicit ParcelSenderError(Case which) noexcept : which_(which) {}
    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override;
    /// The case's name, as the log shows it.
    [[nodiscard]] const char* name() const noexcept;

    friend bool operator==(const ParcelSenderError& a, const ParcelSenderError& b) { return a.which_ == b.which_; }

private:
    Case which_;
};

} // namespace plivok
