#include "kit/shares/PreparedMarker.h"
#include "kit/shares/ShareSender.h"
#include "kit/shares/ShareUploader.h"

#include "base/Base64Url.h"
#include "kit/media/MediaHelper.h"
#include "platform/CurlHttpClient.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"
#include "platform/Process.h"
#include "tests/kit/shares/ShareTesting.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/Wait.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plivok {
namespace {

using namespace Qt::StringLiterals;
namespace fs = std::filesystem;
using test::readAll;
using test::writeFile;

/// Copies files as they are and packs nothing: enough where cleaning is not what is looked at.
ShareMedia copyingMedia()
{
    return {
        [](ShareSource source, fs::path folder) -> Task<SanitizedFile> {
            const fs::path copy = folder / source.url.filename();
            fs::copy_file(source.url, copy);
            co_return SanitizedFile{copy, source.name, u"text/plain"_s, source.kind, SanitizeRoute::untouched};
        },
        [](SanitizedFile) -> Task<std::optional<QByteArray>> { co_return std::nullopt; },
        [](SanitizedFile, std::int64_t, fs::path) -> Task<std::optional<PackedFile>> { co_return std::nullopt; },
    };
}

class FailingSecrets final : public SecretStore {
public:
    std::optional<QByteArray> load(const QString&) const override { return std::nullopt; }
    void write(const QByteArray&, const QString&) override
    {
        throw KeychainError(KeychainError::Case::locked, "locked");
    }
    void remove(const QString& key) noexcept override { removed.push_back(key); }
    std::vector<QString> removed;
};

struct SenderHarness {
    test::InProcessRelay relay;
    SystemClock clock;
    CurlHttpClient curl{clock};
    test::RecordingHttp http{curl};
    RelayAccount account = relay.account();
    RelayClient client{account, http};
    fs::path container = test::freshFolder("container");
    MemorySecretStore secrets;
    RelayStore store{container, secrets};
    ShareUploader uploader{container, http, clock};
};

TEST(ShareSender, WhatTheRelayHoldsOpensElsewhereToTheCleanedFiles)
{
    SenderHarness h;
    ProcessRunner runner{h.clock};
    const char* bin = std::getenv("PLIVOK_BIN");
    MediaHelper helper{runner, fs::path(bin ? bin : ".") / "plivok-media", test::freshFolder("scratch")};
    ShareMedia media = ShareMedia::of(helper);
    const fs::path cleaned = test::freshFolder("cleaned");
    std::vector<fs::path> copies;
    media.sanitize = [inner = media.sanitize, cleaned, &copies](ShareSource source,
                                                                fs::path folder) -> Task<SanitizedFile> {
        SanitizedFile file = co_await inner(std::move(source), std::move(folder));
        copies.push_back(cleaned / std::to_string(copies.size() + 1));
        fs::copy_file(file.url, copies.back());
        co_return file;
    };
    ShareSender sender{h.client, h.store, h.uploader, media, h.clock};

    const fs::path sources = test::freshFolder("sources");
    QByteArray notes;
    for (int i = 0; i < 3000; ++i)
        notes += "line " + QByteArray::number(i % 7) + " of the notes\n";
    const std::vector<ShareSource> files{
        {writeFile(sources / "notes.txt", notes), u"notatki.txt"_s, ItemKind::file},
        {writeFile(sources / "hello.txt", "cześć"), u"tekst.txt"_s, ItemKind::text},
    };
    std::vector<double> progress;
    double uploaded = 0;
    h.uploader.onProgress = [&](const QString&, double fraction) { uploaded = fraction; };

    const ActiveShare share = test::run(sender.createShare(2, ShareTTL::hour, u"Zdjęcia"_s));
    EXPECT_EQ(h.store.loadShares(), std::vector{share});
    test::run(sender.prepare(files, share, [&](double f) { progress.push_back(f); }), std::chrono::seconds{60});
    EXPECT_EQ(progress, (std::vector{0.0, 0.25, 0.5, 0.75, 1.0}));
    ASSERT_TRUE(test::waitFor([&] { return uploaded == 1.0; }));

    const fs::path folder = h.store.shareFolder(share.id);
    EXPECT_FALSE(fs::exists(folder / "plain"));
    EXPECT_TRUE(fs::exists(folder / "claim"));
    EXPECT_EQ(PreparedMarker::read(folder)->size(), 3u);

    const fs::path out = test::freshFolder("opened");
    const auto opened =
        test::node("open-share.js",
                   {Base64Url::encode(h.store.key(share.id)->view()),
                    QString::fromStdString(h.relay.relay.objectFile(share.id.toStdString(), 0).parent_path().string()),
                    QString::fromStdString(out.string())});
    ASSERT_TRUE(opened);
    const auto meta = Json::parse(*opened);
    EXPECT_EQ(meta["v"], 2);
    ASSERT_EQ(meta["items"].size(), 2u);
    EXPECT_EQ(meta["items"][0]["name"], "notatki.txt");
    EXPECT_EQ(meta["items"][0]["enc"], "deflate");
    EXPECT_TRUE(meta["items"][1]["enc"].is_null());
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(readAll(meta["items"][i]["file"].get<std::string>()), readAll(copies[i])) << i;

    // Prepared again, it only queues what is there.
    progress.clear();
    test::run(sender.prepare(files, share, [&](double f) { progress.push_back(f); }));
    EXPECT_EQ(progress, std::vector{1.0});

    test::run(sender.withdraw(share));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(h.store.key(share.id));
    EXPECT_TRUE(h.store.loadShares().empty());
    EXPECT_FALSE(h.uploader.hasJobs(share.id));
    EXPECT_THROW(test::run(h.client.shareStatus(share.id)), RelayAPIError);
    test::run(sender.withdraw(share)); // twice is harmless
    try {
        test::run(sender.prepare(files, share, {}));
        ADD_FAILURE();
    } catch (const ShareSenderError& error) {
        EXPECT_EQ(error.which(), ShareSenderError::Case::noKey);
    }
}

TEST(ShareSender, AKeyThatCannotBeKeptRollsTheShareBack)
{
    SenderHarness h;
    FailingSecrets secrets;
    RelayStore store{h.container, secrets};
    ShareSender sender{h.client, store, h.uploader, copyingMedia(), h.clock};
    EXPECT_THROW(test::run(sender.createShare(1, ShareTTL::hour, u"t"_s)), KeychainError);

    const auto deleted =
        std::ranges::find_if(h.http.requests, [](const HttpRequest& r) { return r.method == "DELETE"; });
    ASSERT_NE(deleted, h.http.requests.end());
    const QString id = QString::fromUtf8(test::headerOf(*deleted, "X-Pliv-Share"));
    EXPECT_EQ(secrets.removed, (std::vector{u"relay.key."_s + id, u"relay.password."_s + id}));
    EXPECT_FALSE(fs::exists(store.sharesFile()));
    EXPECT_THROW(test::run(h.client.shareStatus(id)), RelayAPIError);
}

TEST(ShareSender, ACutOffOrRunningPreparationIsNeverBuiltOver)
{
    SenderHarness h;
    ShareSender sender{h.client, h.store, h.uploader, copyingMedia(), h.clock};
    const fs::path file = writeFile(test::freshFolder("src") / "a.txt", "a");
    const auto fails = [&](const ActiveShare& share, ShareSenderError::Case expected) {
        try {
            test::run(sender.prepare({{file, u"a.txt"_s, ItemKind::file}}, share, {}));
            ADD_FAILURE() << "prepared";
        } catch (const ShareSenderError& error) {
            EXPECT_EQ(error.which(), expected);
        }
    };
    for (const char* left : {"claim", "obj-1.enc"}) {
        const ActiveShare share = test::run(sender.createShare(1, ShareTTL::hour, u"t"_s));
        writeFile(h.store.shareFolder(share.id) / left, "");
        fails(share, ShareSenderError::Case::interrupted);
    }
    const ActiveShare share = test::run(sender.createShare(1, ShareTTL::hour, u"t"_s));
    fails(ActiveShare{share.id, {}, {}, {}, {}, 2}, ShareSenderError::Case::itemCountMismatch);
    const fs::path folder = h.store.shareFolder(share.id);
    // Another process at work on the share holds its folder; its working copies stay untouched.
    fs::create_directories(folder / "plain");
    writeFile(folder / "plain" / "theirs", "x");
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    fails(share, ShareSenderError::Case::alreadyPrepared);
    EXPECT_TRUE(fs::exists(folder / "plain" / "theirs"));
    ::close(held);
    writeFile(folder / "unrelated", "x");
    test::run(sender.prepare({{file, u"a.txt"_s, ItemKind::file}}, share, {}));
    EXPECT_TRUE(PreparedMarker::read(folder));
    EXPECT_FALSE(fs::exists(folder / "plain"));
}

} // namespace
} // namespace plivok
