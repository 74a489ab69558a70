#pragma once

#include <exception>

namespace plivok {

/// Why a share could not be prepared. The words are the caller's.
class ShareSenderError : public std::exception {
public:
    enum class Case {
        alreadyPrepared,   ///< another preparation of the share is under way, here or in another process
        interrupted,       ///< an earlier preparation began writing objects and never finished
        noKey,             ///< the share's key is missing or not 32 bytes
        noSources,         ///< nothing to share
        itemCountMismatch, ///< not as many files as the share was made for
        tooLarge,          ///< the encrypted share would pass 2 GiB
        withdrawn,         ///< the share was withdrawn while it was being prepared
        changed,           ///< a file changed while it was cleaned, so no whole copy of it was made
    };

    explicit ShareSenderError(Case which) noexcept : which_(which) {}

    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

    friend bool operator==(const ShareSenderError& a, const ShareSenderError& b) { return a.which_ == b.which_; }

private:
    Case which_;
};

} // namespace plivok
