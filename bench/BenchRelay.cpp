// The relay client's side of the relay benchmark: object encryption file to file, and one object's
// upload and download against a relay, each as one run of this program.
//
//   plivok-bench-relay encrypt KEYFILE IN OUT
//   plivok-bench-relay decrypt KEYFILE IN OUT
//   plivok-bench-relay share URL TOKENFILE OBJECTS           prints the new share's id
//   plivok-bench-relay upload URL TOKENFILE SHARE OBJECT FILE  the file is consumed, as the uploader does
//   plivok-bench-relay download URL SHARE OBJECT SIZE OUT
//
// KEYFILE holds the 32 bytes of a share key, TOKENFILE an account's bearer token on its first line.

#include "base/Clock.h"
#include "base/Task.h"
#include "base/UrlText.h"
#include "kit/model/RelayAccount.h"
#include "kit/relay/BoxClient.h"
#include "kit/relay/DirectUploader.h"
#include "kit/relay/RelayClient.h"
#include "kit/relay/RelayCrypto.h"
#include "platform/CurlHttpClient.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace plivok;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: plivok-bench-relay encrypt|decrypt KEYFILE IN OUT\n"
                         "       plivok-bench-relay share URL TOKENFILE OBJECTS\n"
                         "       plivok-bench-relay upload URL TOKENFILE SHARE OBJECT FILE\n"
                         "       plivok-bench-relay download URL SHARE OBJECT SIZE OUT\n");
    return 2;
}

std::string firstLine(const char* file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

std::optional<ShareKey> readKey(const char* file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return ShareKey::from(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Runs `work` on the event loop and gives 0 when it finished, 1 when it failed.
int runLoop(QCoreApplication& application, std::function<Task<void>()> work)
{
    Scope scope{[](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "plivok-bench-relay: %s\n", failure.what());
        }
        QCoreApplication::exit(1);
    }};
    QTimer::singleShot(0, &application, [&] {
        scope.spawn([](std::function<Task<void>()> work) -> Task<void> {
            co_await work();
            QCoreApplication::exit(0);
        }(work));
    });
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "encrypt" || mode == "decrypt") && argc == 5) {
        const auto key = readKey(argv[2]);
        if (!key)
            return usage();
        try {
            if (mode == "encrypt")
                RelayCrypto::encryptFile(argv[3], {}, argv[4], *key, 0);
            else
                RelayCrypto::decryptFile(argv[3], argv[4], *key, 0);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "plivok-bench-relay: %s\n", failure.what());
            return 1;
        }
        return 0;
    }

    QCoreApplication application(argc, argv);
    const auto server = argc > 2 ? UrlText::parse(QString::fromLocal8Bit(argv[2])) : std::nullopt;
    if (!server)
        return usage();
    SystemClock clock;
    CurlHttpClient http(clock);

    if (mode == "share" && argc == 5) {
        RelayClient relay(RelayAccount{*server, QString::fromStdString(firstLine(argv[3]))}, http);
        const std::int64_t objects = std::stoll(argv[4]);
        return runLoop(application, [&]() -> Task<void> {
            const CreatedShare share = co_await relay.createShare(objects, ShareTTL::hour);
            std::printf("%s\n", share.id.toUtf8().constData());
        });
    }
    if (mode == "upload" && argc == 7) {
        const QString token = QString::fromStdString(firstLine(argv[3]));
        const QString share = QString::fromLocal8Bit(argv[4]);
        const UploadItem item{std::stoll(argv[5]), argv[6], std::int64_t(std::filesystem::file_size(argv[6]))};
        DirectUploader uploader(http, clock);
        int status = -1;
        uploader.onProgress = [&](const QString&, double fraction) {
            if (fraction >= 1.0 && status < 0)
                status = 0, QCoreApplication::exit(0);
        };
        uploader.onFailure = [&](const QString&, const QString& reason) {
            std::fprintf(stderr, "plivok-bench-relay: upload failed: %s\n", reason.toUtf8().constData());
            status = 1, QCoreApplication::exit(1);
        };
        QTimer::singleShot(0, &application,
                           [&] { uploader.enqueue(share, {item}, *server, UploadAuth::token(token)); });
        return application.exec();
    }
    if (mode == "download" && argc == 7) {
        BoxClient box(*server, http, clock);
        const QString share = QString::fromLocal8Bit(argv[3]);
        const std::int64_t object = std::stoll(argv[4]);
        const std::int64_t size = std::stoll(argv[5]);
        const std::filesystem::path to = argv[6];
        return runLoop(application, [&]() -> Task<void> { co_await box.downloadObject(share, object, size, to); });
    }
    return usage();
}
