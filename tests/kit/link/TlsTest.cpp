/*
 * Checks which TLS handshakes the listener lets in. One test runs the openssl command-line client
 * against a listener on a local port, varying key, identity, protocol version and cipher suite;
 * the other dials with the link's own stream. In the first, the accepted connections are also
 * counted in the statistics the recorder gathered, so an attempt let in by mistake would show
 * there as well.
 */
#include "LinkTestSupport.h"

#include "base/CrossThread.h"
#include "kit/link/PlivError.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace plivok;
using namespace plivok::test;

namespace {

// Runs the system's TLS client against the port with its standard input closed, so it ends at once.
bool clientConnects(std::uint16_t port, const QStringList& options)
{
    QProcess client;
    // With both output streams merged, the line searched for below is found whichever of them
    // carries it.
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start("openssl", QStringList{"s_client", "-connect", QString("127.0.0.1:%1").arg(port), "-brief"} + options);
    client.closeWriteChannel();
    // This blocks the calling thread, so the listener has to answer the handshake without that
    // thread's help.
    EXPECT_TRUE(client.waitForFinished(20'000));
    return client.readAll().contains("CONNECTION ESTABLISHED");
}

// The client takes the key as hex digits but the identity as plain text.
QStringList psk(const QByteArray& key, const QByteArray& identity)
{
    return {"-psk", QString::fromLatin1(key.toHex()), "-psk_identity", QString::fromLatin1(identity)};
}

} // namespace

TEST(Tls, OnlyTheLinksOwnHandshakeGetsIn)
{
#ifdef PLIVOK_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer cannot follow the way Qt starts a child process";
#endif
    Recorder recorder;
    SystemClock clock;
    const auto root = freshFolder("tls");
    const std::vector<DeviceKey> keys = {DeviceKey::legacy(key32('l')), DeviceKey::device("AbCdEfGhIj_", key32('a')),
                                         DeviceKey::device("0123456789-", key32('b'))};
    PlivListener listener{recordingSetup(recorder, keys, root / "staging", root / "downloads"), clock};
    const auto port = run(listener.start());
    const QStringList tls12 = {"-tls1_2", "-cipher", "ECDHE-PSK-CHACHA20-POLY1305"};

    for (const auto& key : keys)
        EXPECT_TRUE(clientConnects(port, tls12 + psk(key.key, key.identity))) << key.identity.toStdString();

    // Each row departs from the accepted options in one respect and keeps key, identity or suite
    // otherwise valid, so a refusal points to a single cause.
    const std::pair<const char*, QStringList> refused[] = {
        {"wrong key", tls12 + psk(key32('x'), keys[1].identity)},
        {"unknown identity", tls12 + psk(keys[1].key, "pl.vesmarick.v2/ZZZZZZZZZZZ")},
        {"TLS 1.3", QStringList{"-tls1_3"} + psk(keys[1].key, keys[1].identity)},
        {"another suite",
         QStringList{"-tls1_2", "-cipher", "PSK-CHACHA20-POLY1305"} + psk(keys[1].key, keys[1].identity)},
        {"a suite without forward secrecy",
         QStringList{"-tls1_2", "-cipher", "PSK-AES128-GCM-SHA256"} + psk(keys[1].key, keys[1].identity)},
    };
    for (const auto& [what, options] : refused)
        EXPECT_FALSE(clientConnects(port, options)) << what;

    // The listener still serves a good client after the refusals. The four statistics awaited next
    // are the three keys above and this connection; the five refused attempts add none.
    EXPECT_TRUE(clientConnects(port, tls12 + psk(keys[0].key, keys[0].identity)));
    ASSERT_TRUE(waitFor([&] { return recorder.statsCount() == 4; }));
    for (const auto& stats : recorder.copy(&Recorder::stats)) {
        EXPECT_TRUE(stats.accepted);
        EXPECT_EQ(stats.cipherSuite, 0xCCAC);
    }
    EXPECT_TRUE(waitFor([&] { return listener.openConnections() == 0; }));
}

TEST(Tls, ADiallerWithAnotherSuiteOrNoKeysFails)
{
    Recorder recorder;
    SystemClock clock;
    const auto root = freshFolder("tls");
    const auto key = DeviceKey::device("AbCdEfGhIj_", key32('a'));
    PlivListener listener{recordingSetup(recorder, {key}, root / "staging", root / "downloads"), clock};
    const auto port = run(listener.start());

    const std::uint16_t other[] = {0xCCAB};
    const DeviceKey keys[] = {key};
    // The first parameters hold the right key but offer another suite, the second hold no keys.
    // Both must end in a PlivError, not in a stream.
    for (const auto& parameters : {Pairing::tlsParameters(keys, other), Pairing::tlsParameters({})}) {
        EXPECT_THROW(run(LinkStream::dial("127.0.0.1", port, parameters, clock, std::chrono::seconds{5})), PlivError);
    }
    // Both address families reach the listener.
    for (const QString address : {"127.0.0.1", "::1"}) {
        auto phone = run(Phone::dial(port, key, address));
        EXPECT_EQ(phone.stream->cipherSuite(), 0xCCAC) << address.toStdString();
    }
}
