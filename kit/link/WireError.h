#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace plivok {

/// Bytes on the local link that break its framing or its limits.
class WireError : public std::exception {
public:
    enum class Case {
        headerTooLarge,  ///< a header over the limit, or a received length of 0 or over it (`length`)
        malformedHeader, ///< a header that does not read, or of a kind this end does not take
        truncated,       ///< the stream ended inside an item, a length or a reply
        textTooLarge,    ///< a text item over its limit
        requestTooLarge, ///< a request or a reply over its limit
        malformedMessage ///< a request, reply or held message that does not read
    };

    explicit WireError(Case which, std::uint64_t length = 0);

    [[nodiscard]] Case which() const { return which_; }
    [[nodiscard]] std::uint64_t length() const { return length_; }
    [[nodiscard]] const char* what() const noexcept override { return what_.c_str(); }

    friend bool operator==(const WireError& a, const WireError& b)
    {
        return a.which_ == b.which_ && (a.which_ != Case::headerTooLarge || a.length_ == b.length_);
    }

private:
    Case which_;
    std::uint64_t length_;
    std::string what_;
};

} // namespace plivok
