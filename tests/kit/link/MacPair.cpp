/*
 * Builds a connected phone and Mac in one process, then collects what the phone sends. Both TLS
 * ends share one device key and must finish their handshake before the phone's end moves into a
 * MacConnection.
 */
#include "MacPair.h"

#include "kit/link/Pairing.h"
#include "kit/link/PlivError.h"
#include "tests/support/Wait.h"

#include <sys/socket.h>

namespace plivok::test {

MacPair MacPair::make(Clock& clock)
{
    // Handshakes run on real time, so a test's own clock drives only the MacConnection.
    static SystemClock handshakes;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("socketpair");
    const DeviceKey keys[] = {DeviceKey::device(QStringLiteral("AbCdEfGhIj_"), QByteArray(32, 'k'))};
    const auto parameters = Pairing::tlsParameters(keys);
    auto phone = std::make_unique<LinkStream>(ends[0], parameters, LinkStream::Role::dialling);
    auto mac = std::make_unique<LinkStream>(ends[1], parameters, LinkStream::Role::accepting);
    Scope scope{[](const std::exception_ptr&) {}};
    // The accepting end must start first: run() waits for the dialling end, whose handshake needs
    // a peer that answers.
    scope.spawn(mac->startAndWaitUntilReady(handshakes, std::chrono::seconds{10}));
    run(phone->startAndWaitUntilReady(handshakes, std::chrono::seconds{10}));
    if (!waitFor([&] { return mac->ready(); }))
        throw std::runtime_error("the Mac's end did not become ready");
    return MacPair{std::make_shared<MacConnection>(std::move(phone), false, clock), std::move(mac)};
}

Task<QByteArray> MacPair::readAll()
{
    QByteArray all;
    // Bytes gathered before a PlivError are still returned; other exceptions reach the caller.
    try {
        for (;;) {
            auto chunk = co_await mac->receiveChunk(1 << 20);
            if (chunk.complete)
                break;
            all += chunk.bytes;
        }
    } catch (const PlivError&) {
    }
    co_return all;
}

} // namespace plivok::test
