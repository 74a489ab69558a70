/*
 * Runs a software TPM as a child process for tests, and checks P-256 signatures with Python as a
 * second implementation. The constructor picks two neighbouring ports once, and start() launches
 * swtpm on them and returns when the command port accepts a connection. Because the port number
 * and the state folder outlive the process, stop() followed by start() brings the same chip back
 * at the address tcti() names. setOwnerPassword() needs the chip running and opens a TSS
 * connection of its own for the one command.
 */
#include "tests/kit/console/Swtpm.h"

#include "tests/support/Wait.h"

#include <tss2/tss2_esys.h>
#include <tss2/tss2_tctildr.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

namespace plivok::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A completed connect shows that something listens on the port; the connection is dropped at once.
bool connects(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const auto address = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Binding without listening is enough to test the port, and closing the socket gives it back for
// swtpm to take.
bool free(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const auto address = loopback(port);
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Two neighbouring ports, for the command channel and the control channel.
int freePortPair()
{
    std::mt19937 random{std::random_device{}()};
    // The highest pick still leaves room for its neighbour, port 60001.
    std::uniform_int_distribution<int> pick(20000, 60000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = pick(random);
        if (free(port) && free(port + 1))
            return port;
    }
    throw std::runtime_error("no free loopback ports");
}

} // namespace

Swtpm::Swtpm(std::filesystem::path state) : state_(std::move(state))
{
    std::filesystem::create_directories(state_);
    port_ = freePortPair();
    start();
}

Swtpm::~Swtpm()
{
    stop();
}

QByteArray Swtpm::tcti() const
{
    // Names the command port alone: the swtpm TCTI takes the next port up for control, which is
    // why start() puts --ctrl on port_ + 1.
    return "swtpm:host=127.0.0.1,port=" + QByteArray::number(port_);
}

void Swtpm::restart()
{
    stop();
    start();
}

void Swtpm::start()
{
    if (process_.state() != QProcess::NotRunning)
        return;
    const QString bind = ",bindaddr=127.0.0.1";
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With not-need-init and startup-clear, swtpm initialises itself and performs the TPM startup,
    // so a client can send its first command straight away.
    process_.start("swtpm",
                   {"socket", "--tpm2", "--server", "type=tcp,port=" + QString::number(port_) + bind, "--ctrl",
                    "type=tcp,port=" + QString::number(port_ + 1) + bind, "--tpmstate",
                    "dir=" + QString::fromStdString(state_.string()), "--flags", "not-need-init,startup-clear"});
    if (!process_.waitForStarted(10000))
        throw std::runtime_error("swtpm did not start");
    // A process that has started may not have opened its socket yet, so the port is polled as
    // well.
    if (!waitFor([&] { return connects(port_); }, std::chrono::seconds{10}))
        throw std::runtime_error("swtpm does not listen");
}

void Swtpm::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate(); // by its own id, the process this object started
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

void Swtpm::setOwnerPassword(QByteArrayView password)
{
    TSS2_TCTI_CONTEXT* tcti = nullptr;
    const auto configuration = this->tcti();
    if (Tss2_TctiLdr_Initialize(configuration.constData(), &tcti) != TSS2_RC_SUCCESS)
        throw std::runtime_error("swtpm does not answer");
    ESYS_CONTEXT* esys = nullptr;
    TSS2_RC rc = Esys_Initialize(&esys, tcti, nullptr);
    if (rc == TSS2_RC_SUCCESS) {
        TPM2B_AUTH auth{};
        // The size is capped so that the copy below stays inside auth.buffer.
        auth.size = std::uint16_t(std::min<qsizetype>(password.size(), sizeof auth.buffer));
        std::memcpy(auth.buffer, password.data(), auth.size);
        // The password session authorises with the owner's current password, which this fresh
        // context takes to be empty. Once a non-empty one is set, a second call is therefore
        // refused and throws.
        rc = Esys_HierarchyChangeAuth(esys, ESYS_TR_RH_OWNER, ESYS_TR_PASSWORD, ESYS_TR_NONE, ESYS_TR_NONE, &auth);
        Esys_Finalize(&esys);
    }
    // ESYS does not finalise a TCTI that was handed to it, so it is closed here: after the ESYS
    // context that uses it, and before the throw.
    Tss2_TctiLdr_Finalize(&tcti);
    if (rc != TSS2_RC_SUCCESS)
        throw std::runtime_error("swtpm kept its owner open");
}

bool pythonVerifiesP256(const QByteArray& publicKey, const QByteArray& message, const QByteArray& signature)
{
    // The library's verify() takes DER, so the script rebuilds it from r and s, 32 bytes apiece,
    // and hashes the message itself. A mismatch raises, which ends Python with a non-zero code; a
    // missing interpreter or package therefore reads as false too.
    static const char* script = R"(
import sys
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec, utils
key = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), bytes.fromhex(sys.argv[1]))
raw = bytes.fromhex(sys.argv[3])
der = utils.encode_dss_signature(int.from_bytes(raw[:32], "big"), int.from_bytes(raw[32:], "big"))
key.verify(der, bytes.fromhex(sys.argv[2]), ec.ECDSA(hashes.SHA256()))
)";
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedChannels);
    python.start("python3", {"-c", script, QString::fromLatin1(publicKey.toHex()), QString::fromLatin1(message.toHex()),
                             QString::fromLatin1(signature.toHex())});
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

} // namespace plivok::test
