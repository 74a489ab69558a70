/*
 * Sends one parcel of 100 files from a phone identity to a mac identity through a relay run as a
 * child process. The order matters: the relay starts, the mac's box is registered with the relay's
 * token, the sender uploads, and the receiver starts once the sent record exists. The receiver's
 * hooks note the parcel's state during delivery and move its files away. At the end names and
 * contents are compared with the sources, and the relay's data folder is searched for a marker
 * they share.
 */
#include "kit/parcels/ParcelReceiver.h"
#include "kit/parcels/ParcelSender.h"

#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"
#include "tests/support/TempHome.h"
#include "tests/support/Wait.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace plivok {
namespace {

namespace fs = std::filesystem;

// An unreadable file reads as empty, which cannot match a source, since those hold more than 3,000
// bytes.
QByteArray readAll(const fs::path& path)
{
    QFile file{QString::fromStdString(path.string())};
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The stand-in relay program on loopback, with an authority of its own that this process trusts.
class RelayProgram {
public:
    explicit RelayProgram(const fs::path& root)
    {
        const QString program = qEnvironmentVariable("PLIVOK_BIN") + QStringLiteral("/plivok-relay");
        process_.start(program, {"--data", QString::fromStdString((root / "relay").string()), "--make-ca",
                                 QString::fromStdString((root / "ca").string()), "--token-file",
                                 QString::fromStdString((root / "token").string())});
        // Waits up to 10 seconds for each new piece of output; canReadLine() covers lines already
        // buffered when the wait fails. Reading stops at the token-file line, so url and ca have
        // to be printed before it. If that line never comes, token stays empty, which the test
        // checks.
        while (process_.waitForReadyRead(10'000) || process_.canReadLine()) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                // Takes what follows the first blank, so a path with blanks in it stays whole.
                const QString value = line.section(u' ', 1);
                if (line.startsWith("url "))
                    url = value;
                else if (line.startsWith("ca "))
                    authority = value;
                else if (line.startsWith("token-file ")) {
                    QFile file{value};
                    if (file.open(QIODevice::ReadOnly))
                        token = QString::fromUtf8(file.readAll()).trimmed();
                    return;
                }
            }
        }
    }
    ~RelayProgram()
    {
        process_.terminate();
        process_.waitForFinished(10'000);
    }

    QString url;
    QString authority;
    QString token;

private:
    QProcess process_;
};

// Two identities exchange a parcel over HTTPS through the stand-in relay on loopback, with the real
// client, uploader and clocks.
TEST(RealRelay, AHundredFilesCrossAndTheRelayLearnsNoNameOrByte)
{
    const fs::path root = test::freshFolder();
    // Declared before the clients and the receiver, so it is destroyed after them and the relay
    // outlives their requests.
    RelayProgram relay{root};
    ASSERT_FALSE(relay.token.isEmpty()) << "the stand-in relay did not start";
    ::setenv("SSL_CERT_FILE", relay.authority.toUtf8().constData(), 1);
    const UrlText server = *UrlText::parse(relay.url);

    SystemClock clock;
    // Created after SSL_CERT_FILE is set, so the relay's authority is in place before the first
    // HTTPS request.
    CurlHttpClient http{clock};
    const BoxKeys keys = BoxKeys::generate();
    auto client = std::make_shared<BoxClient>(server, http, clock);
    test::run(client->registerBox(keys, relay.token));

    const DeviceIdentity mac{X25519::PrivateKey::generate()};
    const DeviceIdentity phone{X25519::PrivateKey::generate()};
    const DeviceCard macCard{mac, DeviceKind::mac, u"Mac", server, keys.box, keys.ownPost};

    fs::create_directories(root / "files");
    std::vector<ShareSource> sources;
    // The filler grows from 3,000 to 52,500 bytes and each file ends in its own number, so swapped
    // or cut files show. On disk they are f0 to f99; the names to be delivered are given apart
    // from the path.
    for (int i = 0; i < 100; ++i) {
        const fs::path path = root / "files" / ("f" + std::to_string(i));
        QFile out{QString::fromStdString(path.string())};
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(3000 + i * 500, 'x') + "tajna-tresc-" + QByteArray::number(i));
        sources.push_back({path, QStringLiteral("tajna-nazwa-%1.txt").arg(i), ItemKind::file});
    }

    DirectUploader uploader{http, clock};
    ParcelSender sender{phone.copy(),
                        uploader,
                        root / "outbox",
                        [&](const UrlText& at) { return std::make_shared<BoxClient>(at, http, clock); },
                        {},
                        [&] { return clock.now(); }};

    std::vector<ReceivedParcel> delivered;
    std::optional<ParcelState> stateAtDelivery;
    std::optional<SentParcel> sent;
    ParcelReceiver::Hooks hooks;
    hooks.trust = [](QByteArray) -> Task<SenderTrust> { co_return SenderTrust::known; };
    hooks.deliver = [&](ReceivedParcel parcel) -> Task<void> {
        // Asked while the hook is still running. Dereferencing sent is valid because the receiver
        // starts after send() has filled it.
        stateAtDelivery = co_await sender.state(*sent);
        for (auto& item : parcel.items) {
            const fs::path kept = root / "kept" / item.name.toStdString();
            fs::create_directories(kept.parent_path());
            // Staging and kept lie under one root, so a rename is enough. The new url lets the
            // later comparison find the file.
            fs::rename(item.url, kept);
            item.url = kept;
        }
        // Comes last because the test's wait ends once delivered is not empty; by then the state
        // is noted and the files are moved.
        delivered.push_back(std::move(parcel));
    };
    ParcelReceiver receiver{keys, mac.copy(), root / "staging", client, clock, std::move(hooks)};
    receiver.timing.statusEvery = std::chrono::milliseconds{100};
    receiver.timing.watchEvery = std::chrono::milliseconds{100};

    sent = test::run(sender.send(sources, macCard, "tytuł", false, std::nullopt, std::nullopt, std::nullopt, {}));
    receiver.start();
    ASSERT_TRUE(test::waitFor([&] { return !delivered.empty(); }, std::chrono::seconds{60}));
    EXPECT_EQ(stateAtDelivery, ParcelState::waiting) << "the receipt comes only after the hand-over";
    ASSERT_TRUE(test::waitFor(
        [&] {
            std::optional<ParcelState> now;
            try {
                // A query that throws leaves now empty, which counts as not yet received, so the
                // wait tries again until its 30 seconds are up.
                now = test::run(sender.state(*sent));
            } catch (...) {
            }
            return now == ParcelState::received;
        },
        std::chrono::seconds{30}));

    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_EQ(delivered[0].items.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(delivered[0].items[i].name, QStringLiteral("tajna-nazwa-%1.txt").arg(i));
        EXPECT_EQ(readAll(delivered[0].items[i].url), readAll(sources[i].url));
    }
    for (const auto& entry : fs::recursive_directory_iterator(root / "relay")) {
        if (!entry.is_regular_file())
            continue;
        // Names and contents both carry "tajna-", so one search covers the two.
        const QByteArray held = readAll(entry.path());
        EXPECT_FALSE(held.contains("tajna-")) << entry.path();
    }
    receiver.stop();
    ::unsetenv("SSL_CERT_FILE");
}

} // namespace
} // namespace plivok
