#pragma once

#include <exception>

namespace plivok {

/// Why an encrypted object or its sealed description could not be used. The cases say nothing about
/// where in the data the fault lay.
class RelayError : public std::exception {
public:
    enum class Case {
        badKey,       ///< a wrapped share key that cannot be opened or used
        tampered,     ///< a segment failed authentication: changed, moved, or from another object or key
        truncated,    ///< the object is empty, or ends inside a tag
        badMeta,      ///< the sealed description is too long, fails authentication, or is no valid record
        badPublicKey, ///< a peer's public key is not an uncompressed P-256 point
    };

    explicit RelayError(Case which) noexcept : which_(which) {}

    [[nodiscard]] Case which() const noexcept { return which_; }
    [[nodiscard]] const char* what() const noexcept override;

    friend bool operator==(const RelayError& a, const RelayError& b) { return a.which_ == b.which_; }

private:
    Case which_;
};

} // namespace plivok
