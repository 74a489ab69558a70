#pragma once

#include "base/P256.h"
#include "kit/console/OperatorKey.h"
#include "kit/console/Reruvu.h"
#include "platform/CurlHttpClient.h"
#include "platform/MemorySecretStore.h"
#include "tools/serwer/StandInSerwer.h"

#include <QThreadPool>

#include <memory>

namespace plivok::test {

/// An operator key in memory that counts its signatures.
class MemorySigner final : public OperatorKey {
public:
    Task<P256::Signature> sign(QByteArray message, QString reason) override;
    [[nodiscard]] QByteArray pub() const;
    /// The key as the server's state and the owner's command carry it.
    [[nodiscard]] std::string pubText() const;

    P256::PrivateKey key = P256::PrivateKey::generate();
    int signatures = 0;
};

/// The console model of one operator against the stand-in console server, run in this process on
/// loopback: the owner's key is admitted, a second operator (an administrator) is known to the server,
/// and commands can be left waiting there as the administrator's.
class ConsoleStandIn {
public:
    explicit ConsoleStandIn(bool withKey = true);
    ~ConsoleStandIn();

    /// Takes the server and opens a session; the first refresh has loaded the waiting commands.
    void open();
    /// Leaves a command of `rodzaj` waiting on the server, signed by `author`; its id.
    std::string seedWaiting(const MemorySigner& author, const std::string& rodzaj, const nlohmann::json& dane);

    StandInSerwer server;
    std::shared_ptr<MemorySigner> owner = std::make_shared<MemorySigner>();
    MemorySigner admin;
    SystemClock clock;
    CurlHttpClient http{clock};
    MemorySecretStore secrets;
    QThreadPool keychain;
    std::unique_ptr<Reruvu> model;
};

} // namespace plivok::test
