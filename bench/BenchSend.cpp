// The send queue's side of the sending benchmark: a dragged folder is packed into a ZIP archive and sent
// to one of the owner's devices through a relay, as the send screen does it, while the main loop's turns
// are counted. Prints, for packing and for sending each, how many turns the loop made, the longest wait
// between two of them in milliseconds, and how many steps of progress the screen would have shown:
//
//   packing TURNS LONGEST_MS STEPS
//   sending TURNS LONGEST_MS STEPS
//
//   plivok-bench-send URL TOKENFILE FOLDER SCRATCH
//
// TOKENFILE holds an account's bearer token on its first line; SCRATCH is a private folder for the
// staging area and the parcel's objects.

#include "app/send/Outbox.h"
#include "app/send/OutboxPostbox.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "bench/TurnCounter.h"
#include "kit/identity/DeviceIdentity.h"
#include "kit/parcels/ParcelSender.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/BoxKeys.h"
#include "kit/relay/DirectUploader.h"
#include "platform/CurlHttpClient.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using namespace plivok;
namespace fs = std::filesystem;

namespace {

std::string firstLine(const char* file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

/// The relay side as the send queue reads it, with one own device and nothing else.
struct BenchPostbox final : OutboxPostbox {
    ParcelSender* parcelSender = nullptr;
    RelayAccount account;
    std::vector<DeviceCard> devices;
    std::map<QString, double> progress;
    std::map<QString, QString> failures;

    [[nodiscard]] ParcelSender* sender() const override { return parcelSender; }
    [[nodiscard]] std::optional<RelayAccount> activeAccount() const override { return account; }
    [[nodiscard]] std::optional<QString> box() const override { return std::nullopt; }
    [[nodiscard]] std::optional<Key32> ownKey() const override { return std::nullopt; }
    [[nodiscard]] const std::map<QString, double>& uploadProgress() const override { return progress; }
    [[nodiscard]] const std::map<QString, QString>& uploadFailures() const override { return failures; }
    void settleUpload(const QString& share) override { progress.erase(share); }
    void setUploadFailureHook(std::function<void(const QString&)>) override {}
    [[nodiscard]] std::vector<Person> people() const override { return {}; }
    [[nodiscard]] std::vector<DeviceCard> ownCards() const override { return devices; }
    [[nodiscard]] std::vector<AgentEntry> agents() const override { return {}; }
    [[nodiscard]] bool agentGone(const QString&) const override { return false; }
    void noteAgentGone(const QString&, const QString&, WallTime) override {}
    [[nodiscard]] std::vector<QByteArray> trustedNameKeys() const override { return {}; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: plivok-bench-send URL TOKENFILE FOLDER SCRATCH\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const auto server = UrlText::parse(QString::fromLocal8Bit(argv[1]));
    if (!server) {
        std::fprintf(stderr, "plivok-bench-send: not a relay address\n");
        return 2;
    }
    const QString token = QString::fromStdString(firstLine(argv[2]));
    const fs::path folder = argv[3];
    const fs::path scratch = argv[4];

    SystemClock clock;
    CurlHttpClient http{clock};
    DirectUploader uploader{http, clock};
    const BoxKeys phoneKeys = BoxKeys::generate();
    const DeviceIdentity phone{X25519::PrivateKey::generate()};
    ParcelSender sender{DeviceIdentity{X25519::PrivateKey::generate()},
                        uploader,
                        scratch / "parcels",
                        [&](const UrlText& at) { return std::make_shared<BoxClient>(at, http, clock); },
                        {},
                        [&] { return clock.now(); }};
    BenchPostbox postbox;
    postbox.parcelSender = &sender;
    postbox.account = {*server, token};
    postbox.devices = {DeviceCard{phone, DeviceKind::iphone, u"Telefon", server, phoneKeys.box, phoneKeys.ownPost}};
    Outbox outbox{{postbox, clock, scratch / "work"}};

    TurnCounter counter;
    std::set<int> packSteps;
    std::set<QString> sendSteps;
    std::optional<QString> share;
    bool failed = false;
    QObject::connect(&outbox, &Outbox::packProgressChanged,
                     [&] { packSteps.insert(int(outbox.packProgress() * 1000)); });
    const auto status = [&] {
        if (outbox.shipments().empty())
            return;
        const Shipment& shipment = outbox.shipments().front();
        if (shipment.phase.which == Shipment::Phase::Case::failed) {
            failed = true;
            QCoreApplication::exit(1);
            return;
        }
        sendSteps.insert(outbox.phaseText(shipment));
        if (shipment.parcel)
            share = shipment.parcel->share;
    };
    QObject::connect(&outbox, &Outbox::shipmentsChanged, status);
    uploader.onProgress = [&](const QString& at, double fraction) {
        postbox.progress[at] = fraction;
        outbox.noteUploadProgress();
        if (fraction >= 1.0 && share == at)
            QCoreApplication::exit(0);
    };
    uploader.onFailure = [&](const QString&, const QString& why) {
        std::fprintf(stderr, "plivok-bench-send: the upload failed: %s\n", why.toLocal8Bit().constData());
        QCoreApplication::exit(1);
    };

    Scope scope{[](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "plivok-bench-send: %s\n", failure.what());
        }
        QCoreApplication::exit(1);
    }};
    QObject::connect(&outbox, &Outbox::noticeChanged, [&] {
        if (outbox.notice()) {
            std::fprintf(stderr, "plivok-bench-send: %s\n", outbox.notice()->toLocal8Bit().constData());
            QCoreApplication::exit(1);
        }
    });
    // The packed archive becomes the draft; it is sent at once.
    QObject::connect(&outbox, &Outbox::draftChanged, [&] {
        if (outbox.draft().empty() || outbox.preparing())
            return;
        counter.stop();
        std::printf("packing %d %lld %zu\n", counter.turns, counter.longestMs(), packSteps.size());
        counter.start();
        outbox.send(outbox.ownTargets().front());
    });
    QTimer::singleShot(0, [&] {
        scope.spawn([](BoxKeys keys, UrlText server, QString token, HttpClient& http, Clock& clock, Outbox& outbox,
                       TurnCounter& counter, fs::path folder) -> Task<void> {
            co_await BoxClient(server, http, clock).registerBox(keys, token);
            counter.start();
            if (!outbox.take({folder}))
                throw std::runtime_error("the folder was not taken");
        }(phoneKeys, *server, token, http, clock, outbox, counter, folder));
    });
    const int code = application.exec();
    counter.stop();
    if (code != 0 || failed)
        return 1;
    std::printf("sending %d %lld %zu\n", counter.turns, counter.longestMs(), sendSteps.size());
    return 0;
}
