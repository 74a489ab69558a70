#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QProcess>

#include <filesystem>

namespace plivok::test {

/// A software TPM of the test's own on loopback, with its state in a folder of its own: never the
/// machine's chip. Started on construction, ended by its process id when it goes.
class Swtpm {
public:
    explicit Swtpm(std::filesystem::path state);
    ~Swtpm();
    Swtpm(const Swtpm&) = delete;
    Swtpm& operator=(const Swtpm&) = delete;

    /// The TCTI configuration that reaches it.
    [[nodiscard]] QByteArray tcti() const;
    [[nodiscard]] const std::filesystem::path& state() const { return state_; }

    /// Gives the owner hierarchy a password, so that the chip refuses to make a storage key without it.
    void setOwnerPassword(QByteArrayView password);

    /// Ends it and starts it again on the same state and port, as after a restart of the machine.
    void restart();
    /// Ends it: the chip stops answering, its state stays.
    void stop();
    /// Starts it again on the same state and port.
    void start();

private:
    std::filesystem::path state_;
    int port_ = 0;
    QProcess process_;
};

/// True when Python's cryptography verifies `signature` (raw r then s) by the P-256 key `publicKey`
/// (uncompressed) over `message`.
[[nodiscard]] bool pythonVerifiesP256(const QByteArray& publicKey, const QByteArray& message,
                                      const QByteArray& signature);

} // namespace plivok::test
