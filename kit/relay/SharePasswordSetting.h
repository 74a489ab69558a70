#pragma once

#include <QByteArray>

#include <cstdint>

namespace plivok {

/// What the relay keeps of a share's password: the salt and count of the slow derivation and a hash of
/// its result. Neither the password nor the derived key is in it.
struct SharePasswordSetting {
    QByteArray salt;
    std::int64_t iterations = 0;
    QByteArray verifier;

    friend bool operator==(const SharePasswordSetting&, const SharePasswordSetting&) = default;
};

} // namespace plivok
