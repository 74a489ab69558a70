#pragma once

#include <stdexcept>

namespace plivok {

/// A service that cannot be put on the network as described.
class DiscoveryError : public std::runtime_error {
public:
    enum class Kind {
        badType, ///< not a service type such as "_name._tcp"
        badName, ///< empty, or not text
        badTxt,  ///< a key that is empty, not printable ASCII or holds "=", or an entry over 255 bytes
    };

    explicit DiscoveryError(Kind kind);

    [[nodiscard]] Kind kind() const { return kind_; }

private:
    Kind kind_;
};

} // namespace plivok
