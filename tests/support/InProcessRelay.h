#pragma once

#include "base/UrlText.h"
#include "kit/model/RelayAccount.h"
#include "tests/support/TempHome.h"
#include "tools/relay/StandInRelay.h"
#include "tools/relay/ThrowawayAuthority.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace plivok::test {

/// The stand-in relay in the test's own process, over HTTPS on loopback, with a throw-away authority
/// that the process trusts through SSL_CERT_FILE while it lives. Tests that use it link
/// plivok_relay_server.
struct InProcessRelay {
    std::filesystem::path root = freshFolder("relay");
    ThrowawayAuthority authority = ThrowawayAuthority::make(root / "ca");
    StandInRelay relay{{root / "data", authority.certificate, authority.key, 0, std::chrono::milliseconds{300}}};

    InProcessRelay()
    {
        ::setenv("SSL_CERT_FILE", authority.authority.c_str(), 1);
        relay.start();
    }
    ~InProcessRelay()
    {
        relay.stop();
        ::unsetenv("SSL_CERT_FILE");
    }
    InProcessRelay(const InProcessRelay&) = delete;
    InProcessRelay& operator=(const InProcessRelay&) = delete;

    [[nodiscard]] UrlText url() const { return *UrlText::parse(QString::fromStdString(relay.url())); }
    /// A new account on the relay.
    [[nodiscard]] RelayAccount account() { return {url(), QString::fromStdString(relay.addAccount())}; }
};

} // namespace plivok::test
