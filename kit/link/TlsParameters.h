#pragma once

#include "kit/link/DeviceKey.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct ssl_ctx_st;

namespace plivok {

/// What one end of the local link offers and accepts: TLS 1.2 only, external pre-shared keys chosen
/// by identity, only the listed suites, no certificates, and no resumption of any kind, since a resumed
/// session would skip the choice of the key. Also the TCP settings of the link. Immutable and shared
/// by every connection made with it, from any thread.
class TlsParameters {
public:
    TlsParameters(std::vector<DeviceKey> keys, std::vector<std::uint16_t> suites);
    ~TlsParameters();
    TlsParameters(const TlsParameters&) = delete;
    TlsParameters& operator=(const TlsParameters&) = delete;

    [[nodiscard]] const std::vector<DeviceKey>& keys() const { return keys_; }
    [[nodiscard]] const std::vector<std::uint16_t>& suites() const { return suites_; }
    /// The key offered under `identity`, for the listening side.
    [[nodiscard]] const DeviceKey* keyFor(QByteArrayView identity) const;

    /// False when none of the suites is one the library knows: every handshake then fails.
    [[nodiscard]] bool usable() const { return usable_; }
    [[nodiscard]] ssl_ctx_st* serverContext() const { return server_; }
    [[nodiscard]] ssl_ctx_st* clientContext() const;

    static constexpr bool noDelay = true;
    static constexpr std::chrono::seconds keepaliveIdle{5};
    static constexpr std::chrono::seconds connectionTimeout{8};

private:
    std::vector<DeviceKey> keys_;
    std::vector<std::uint16_t> suites_;
    std::string ciphers_;
    bool usable_ = false;
    ssl_ctx_st* server_ = nullptr;
    mutable std::once_flag clientMade_;
    mutable ssl_ctx_st* client_ = nullptr;
};

} // namespace plivok
