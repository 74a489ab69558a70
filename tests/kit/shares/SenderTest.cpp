/*
 * Checks how a share is created, prepared, queued for upload and withdrawn. Preparing runs from
 * the sources through cleaning into a plain folder, then through optional packing and previews to
 * sealed objects, and ends with a marker file and a call to the queue. SenderHarness runs this
 * against a relay in the same process with a working uploader; LocalHarness scripts the relay's
 * answers and keeps what is queued, so refusals and timing can be checked. Much of the checking
 * concerns what is left behind in the share's folder, the secret store and the queue when a step
 * fails.
 */
#include "kit/shares/PreparedMarker.h"
#include "kit/shares/ShareSender.h"
#include "kit/shares/ShareUploader.h"

#include "base/Base64Url.h"
#include "base/ReadableFile.h"
#include "kit/media/MediaHelper.h"
#include "kit/relay/RelayCrypto.h"
#include "platform/CurlHttpClient.h"
#include "platform/Keychain.h"
#include "platform/MemorySecretStore.h"
#include "platform/Process.h"
#include "tests/kit/shares/ShareTesting.h"
#include "tests/support/FileChanges.h"
#include "tests/support/InProcessRelay.h"
#include "tests/support/TempHome.h"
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
    // Filled by position, in the order sanitize, poster, pack; nullopt from the last two means no
    // preview and no packed form. The lambdas capture nothing and take their arguments by value,
    // so the coroutines own all they use after a suspension.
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

// Fails at the moment a key is to be stored and records each removal, so a test can see what the
// rollback cleaned up.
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

/// Keeps what it is handed, and uploads nothing.
class KeepingQueue final : public UploadQueueing {
public:
    using UploadQueueing::enqueue;
    // The share's id and items are kept per call, but auth only from the latest one. The parameter
    // hides the member of the same name, hence this->.
    void enqueue(QString share, std::vector<UploadItem> items, UrlText, UploadAuth auth) override
    {
        queued.emplace_back(std::move(share), std::move(items));
        this->auth = auth;
    }
    void cancel(QString share) override { cancelled.push_back(std::move(share)); }

    std::vector<std::pair<QString, std::vector<UploadItem>>> queued;
    std::vector<QString> cancelled;
    UploadAuth auth;
};

/// A share on a scripted relay, its key stored, prepared into a queue that keeps what it gets.
struct LocalHarness {
    // Members are built in this order, and the later ones hold on to the earlier: client needs
    // account and http, store needs container and secrets. Keep the order when adding fields.
    ManualClock clock;
    test::ScriptedHttp http;
    RelayAccount account{*UrlText::parse(u"https://relay.example"_s), u"token-1"_s};
    RelayClient client{account, http};
    fs::path container = test::freshFolder("container");
    MemorySecretStore secrets;
    RelayStore store{container, secrets};
    KeepingQueue queue;
    ShareKey key = ShareKey::random();
    // The id has the 22 characters a relay's id must have. The final 2 is itemCount, which has to
    // equal the number of sources; tests with one file set it to 1.
    ActiveShare share{u"AAAAAAAAAAAAAAAAAAAAAA"_s, u"C"_s, {}, {}, {}, 2};

    // Stores the key and nothing else, so no share folder exists until a preparation makes one.
    LocalHarness() { store.saveKey(key, share.id); }
    [[nodiscard]] fs::path folder() const { return container / "shares" / share.id.toStdString(); }
};

// Returns the reason for a refusal. Other exceptions pass through, and a task that succeeds throws
// here, so neither can be taken for the expected case.
ShareSenderError::Case refusalOf(Task<void> task)
{
    try {
        test::run(std::move(task));
    } catch (const ShareSenderError& error) {
        return error.which();
    }
    throw std::runtime_error("not refused");
}

// Unlike LocalHarness, requests here go over curl to a running relay and are recorded on the way.
// The order of the members matters here too, as the relay has to exist before an account on it.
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
    // PLIVOK_BIN names the folder with the media helper; without it the current folder is used.
    const char* bin = std::getenv("PLIVOK_BIN");
    MediaHelper helper{runner, fs::path(bin ? bin : ".") / "plivok-media", test::freshFolder("scratch")};
    ShareMedia media = ShareMedia::of(helper);
    const fs::path cleaned = test::freshFolder("cleaned");
    std::vector<fs::path> copies;
    // Wraps the cleaner to keep a copy of each cleaned file, because the plain folder is gone once
    // prepare() ends. The capture takes the old function before the assignment replaces it, so
    // inner is not the wrapper itself.
    media.sanitize = [inner = media.sanitize, cleaned, &copies](ShareSource source,
                                                                fs::path folder) -> Task<SanitizedFile> {
        SanitizedFile file = co_await inner(std::move(source), std::move(folder));
        // Copies are numbered in the order of cleaning, and the comparison further down pairs
        // copies[i] with item i.
        copies.push_back(cleaned / std::to_string(copies.size() + 1));
        fs::copy_file(file.url, copies.back());
        co_return file;
    };
    ShareSender sender{h.client, h.store, h.uploader, media, h.clock};

    const fs::path sources = test::freshFolder("sources");
    QByteArray notes;
    // Only seven different lines repeat over 3000 rows, so packing pays off and the item is marked
    // deflate. The short text beside it is expected to stay unpacked.
    for (int i = 0; i < 3000; ++i)
        notes += "line " + QByteArray::number(i % 7) + " of the notes\n";
    const std::vector<ShareSource> files{
        {writeFile(sources / "notes.txt", notes), u"notatki.txt"_s, ItemKind::file},
        {writeFile(sources / "hello.txt", "cześć"), u"tekst.txt"_s, ItemKind::text},
    };
    std::vector<double> progress;
    double uploaded = 0;
    // Set before prepare(), as uploading goes on by itself once the objects are queued; the test
    // waits below for it to reach 1.
    h.uploader.onProgress = [&](const QString&, double fraction) { uploaded = fraction; };

    const ActiveShare share = test::run(sender.createShare(2, ShareTTL::hour, u"Zdjęcia"_s));
    EXPECT_EQ(h.store.loadShares(), std::vector{share});
    // Stored only so that withdraw() has a password to delete.
    h.store.savePassword(u"hasło"_s, share.id);
    test::run(sender.prepare(files, share, [&](double f) { progress.push_back(f); }), std::chrono::seconds{60});
    // Two files give four equal steps after the initial 0.
    EXPECT_EQ(progress, (std::vector{0.0, 0.25, 0.5, 0.75, 1.0}));
    ASSERT_TRUE(test::waitFor([&] { return uploaded == 1.0; }));

    const fs::path folder = h.store.shareFolder(share.id);
    // The unsealed copies are deleted, while claim stays as the sign that this folder has been
    // worked on. The marker lists three objects: the description and one for each file.
    EXPECT_FALSE(fs::exists(folder / "plain"));
    EXPECT_TRUE(fs::exists(folder / "claim"));
    EXPECT_EQ(PreparedMarker::read(folder)->size(), 3u);

    const fs::path out = test::freshFolder("opened");
    // The script gets the key and the folder where the relay keeps its objects, not the sender's
    // own files. What it opens has therefore been through sealing and upload.
    const auto opened =
        test::node("open-share.js",
                   {Base64Url::encode(h.store.key(share.id)->view()),
                    QString::fromStdString(h.relay.relay.objectFile(share.id.toStdString(), 0).parent_path().string()),
                    QString::fromStdString(out.string())});
    ASSERT_TRUE(opened);
    const auto meta = Json::parse(*opened);
    EXPECT_EQ(meta["v"], 2);
    ASSERT_EQ(meta["items"].size(), 2u);
    // The name comes from the ShareSource; the file on disk is called notes.txt.
    EXPECT_EQ(meta["items"][0]["name"], "notatki.txt");
    EXPECT_EQ(meta["items"][0]["enc"], "deflate");
    EXPECT_EQ(meta["items"][0]["sha256"], "matches");
    EXPECT_TRUE(meta["items"][1]["enc"].is_null());
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(readAll(meta["items"][i]["file"].get<std::string>()), readAll(copies[i])) << i;

    // Prepared again, it only queues what is there.
    progress.clear();
    // With the marker present, cleaning and sealing are skipped, so the only progress reported is
    // the final 1.
    test::run(sender.prepare(files, share, [&](double f) { progress.push_back(f); }));
    EXPECT_EQ(progress, std::vector{1.0});

    test::run(sender.withdraw(share));
    // Withdrawing has to clear every place that knows the share: folder, key, password, list,
    // upload jobs and the relay itself.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(h.store.key(share.id));
    EXPECT_FALSE(h.store.password(share.id));
    EXPECT_TRUE(h.store.loadShares().empty());
    EXPECT_FALSE(h.uploader.hasJobs(share.id));
    EXPECT_THROW(test::run(h.client.shareStatus(share.id)), RelayAPIError);
    test::run(sender.withdraw(share)); // twice is harmless
    try {
        test::run(sender.prepare(files, share, {}));
        ADD_FAILURE();
    } catch (const ShareSenderError& error) {
        // With the key gone, a withdrawn share cannot be prepared again by mistake.
        EXPECT_EQ(error.which(), ShareSenderError::Case::noKey);
    }
}

TEST(ShareSender, AKeyThatCannotBeKeptRollsTheShareBack)
{
    SenderHarness h;
    // The store shares the harness's container but has its own secrets, so the relay accepts the
    // share and only storing the key fails.
    FailingSecrets secrets;
    RelayStore store{h.container, secrets};
    ShareSender sender{h.client, store, h.uploader, copyingMedia(), h.clock};
    EXPECT_THROW(test::run(sender.createShare(1, ShareTTL::hour, u"t"_s)), KeychainError);

    // The relay already holds the share when the key fails to store, so it has to be deleted there
    // as well. Its id is known only from the header of that request.
    const auto deleted =
        std::ranges::find_if(h.http.requests, [](const HttpRequest& r) { return r.method == "DELETE"; });
    ASSERT_NE(deleted, h.http.requests.end());
    const QString id = QString::fromUtf8(test::headerOf(*deleted, "X-Pliv-Share"));
    // Key and password are both removed, in this order, although neither was stored. The caller
    // still sees the original KeychainError.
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
    // Either file without a marker means that an earlier run stopped partway. Such a folder is
    // refused as interrupted, not resumed or overwritten.
    for (const char* left : {"claim", "obj-1.enc"}) {
        const ActiveShare share = test::run(sender.createShare(1, ShareTTL::hour, u"t"_s));
        writeFile(h.store.shareFolder(share.id) / left, "");
        fails(share, ShareSenderError::Case::interrupted);
    }
    const ActiveShare share = test::run(sender.createShare(1, ShareTTL::hour, u"t"_s));
    // Same id, but with an itemCount of 2 against the one file that fails() passes in.
    fails(ActiveShare{share.id, {}, {}, {}, {}, 2}, ShareSenderError::Case::itemCountMismatch);
    const fs::path folder = h.store.shareFolder(share.id);
    // Another process at work on the share holds its folder; its working copies stay untouched.
    fs::create_directories(folder / "plain");
    writeFile(folder / "plain" / "theirs", "x");
    // A lock taken with flock belongs to the open file, not to the process. A second descriptor in
    // this same process therefore conflicts just as one in another process would.
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    fails(share, ShareSenderError::Case::alreadyPrepared);
    // The refused call must give up before it clears plain, which belongs to the holder of the
    // lock.
    EXPECT_TRUE(fs::exists(folder / "plain" / "theirs"));
    ::close(held);
    // A file of an unknown name is no sign of an interrupted run, and neither is a plain folder
    // without claim. Once the lock is free, the preparation goes through and takes the old plain
    // away.
    writeFile(folder / "unrelated", "x");
    test::run(sender.prepare({{file, u"a.txt"_s, ItemKind::file}}, share, {}));
    EXPECT_TRUE(PreparedMarker::read(folder));
    EXPECT_FALSE(fs::exists(folder / "plain"));
}

TEST(PreparedMarker, ListsObjectsByNumberInTheFolderItLiesIn)
{
    const fs::path folder = test::freshFolder("share");
    // nullopt stands for a marker that cannot be used, which differs from an empty list. Entries
    // may come in any order and are returned by object number. A size must be present and be a
    // number, and one bad entry voids the whole marker, as the last case shows.
    const std::pair<QByteArray, std::optional<std::vector<std::int64_t>>> cases[] = {
        {R"([{"object":2,"file":"obj-2.enc","size":3},{"object":0,"file":"obj-0.enc","size":1},)"
         R"({"object":1,"file":"obj-1.enc","size":2}])",
         std::vector<std::int64_t>{0, 1, 2}},
        {"[]", std::vector<std::int64_t>{}},
        {R"([{"object":0,"file":"obj-0.enc"}])", std::nullopt},
        {R"([{"object":0,"file":"obj-0.enc","size":"1"}])", std::nullopt},
        {R"({"object":0,"file":"obj-0.enc","size":1})", std::nullopt},
        // Files that are not the share's own: never uploaded, and never deleted after the upload.
        {R"([{"object":0,"file":"../../../.ssh/id_ed25519","size":1}])", std::nullopt},
        {R"([{"object":0,"file":"/etc/passwd","size":1}])", std::nullopt},
        {R"([{"object":0,"file":"plain/../../other-share/obj-0.enc","size":1}])", std::nullopt},
        {R"([{"object":0,"file":"..","size":1}])", std::nullopt},
        {R"([{"object":0,"file":"","size":1}])", std::nullopt},
        {R"([{"object":0,"file":"obj-0.enc","size":1},{"object":1,"file":"../obj-1.enc","size":2}])", std::nullopt},
    };
    for (const auto& [marker, objects] : cases) {
        writeFile(folder / "prepared.json", marker);
        const auto items = PreparedMarker::read(folder);
        ASSERT_EQ(items.has_value(), objects.has_value()) << marker.toStdString();
        if (!items)
            continue;
        // In the valid cases each size is the object number plus one, so a size attached to the
        // wrong object would show up here.
        std::vector<std::int64_t> read;
        for (const UploadItem& item : *items) {
            read.push_back(item.object);
            EXPECT_EQ(item.file, folder / ("obj-" + std::to_string(item.object) + ".enc"));
            EXPECT_EQ(item.size, item.object + 1);
        }
        EXPECT_EQ(read, *objects);
    }
    fs::remove(folder / "prepared.json");
    EXPECT_FALSE(PreparedMarker::read(folder));

    // Written over an older one it replaces it whole, and a moved folder still finds its files.
    PreparedMarker::write({{0, u"obj-0.enc"_s, 1}, {1, u"obj-1.enc"_s, 2}}, folder);
    // The second write lists one object instead of two; an entry left over from the first would
    // appear in the comparison below.
    PreparedMarker::write({{0, u"obj-0.enc"_s, 9}}, folder);
    const fs::path moved = test::freshFolder("moved") / "share";
    // The marker holds bare file names, which read() joins to the folder it is given. Full paths
    // would point to the old place after this rename.
    fs::rename(folder, moved);
    EXPECT_EQ(PreparedMarker::read(moved), (std::vector{UploadItem{0, moved / "obj-0.enc", 9}}));
}

TEST(ShareSender, RefusesBeforeTouchingAnything)
{
    LocalHarness h;
    ShareSender sender{h.client, h.store, h.queue, copyingMedia(), h.clock};
    const ShareSource file{writeFile(test::freshFolder("src") / "a.txt", "a"), u"a.txt"_s, ItemKind::file};
    // Differs from the harness's share only in its id, under which no key is stored.
    ActiveShare unkeyed = h.share;
    unkeyed.id = u"BBBBBBBBBBBBBBBBBBBBBB"_s;
    ActiveShare shortKey = h.share;
    shortKey.id = u"CCCCCCCCCCCCCCCCCCCCCC"_s;
    // Written past the RelayStore under the name it uses for keys. A key of 31 bytes is one short
    // and has to count as no key at all.
    h.secrets.write(QByteArray(31, 'k'), u"relay.key."_s + shortKey.id);
    // The share expects two items. The last two cases pass exactly two files, so the count is
    // right and only the key can be the reason.
    const std::tuple<std::vector<ShareSource>, ActiveShare, ShareSenderError::Case> cases[] = {
        {{}, h.share, ShareSenderError::Case::noSources},
        {{file, file, file}, h.share, ShareSenderError::Case::itemCountMismatch},
        {{file, file}, unkeyed, ShareSenderError::Case::noKey},
        {{file, file}, shortKey, ShareSenderError::Case::noKey},
    };
    for (const auto& [sources, share, expected] : cases) {
        EXPECT_EQ(refusalOf(sender.prepare(sources, share, {})), expected) << int(expected);
        // The refusal has to come before the folder is made, and before any request or queueing,
        // as the checks after the loop show. A claim left here would make a later, correct attempt
        // look interrupted.
        EXPECT_FALSE(fs::exists(h.container / "shares"));
    }
    EXPECT_TRUE(h.http.requests.empty());
    EXPECT_TRUE(h.queue.queued.empty());
}

TEST(ShareSender, ASecondPreparationWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
    LocalHarness h;
    h.share.itemCount = 1;
    h.http.answer = [](const HttpRequest&) { return HttpResponse{200, {}, R"({"formats":[1]})", {}}; };
    ShareMedia media = copyingMedia();
    // Holds the first preparation at a known point: the clock is manual, so the sleep lasts until
    // the test advances it.
    media.sanitize = [inner = media.sanitize, &h](ShareSource source, fs::path folder) -> Task<SanitizedFile> {
        co_await h.clock.sleep(std::chrono::seconds{1}); // cleaning takes its time
        co_return co_await inner(std::move(source), std::move(folder));
    };
    ShareSender sender{h.client, h.store, h.queue, media, h.clock};
    const std::vector<ShareSource> files{
        {writeFile(test::freshFolder("src") / "a.txt", "a"), u"a.txt"_s, ItemKind::file}};
    Scope scope{[](const std::exception_ptr&) { ADD_FAILURE() << "the first preparation failed"; }};
    bool finished = false;
    // The task and the flag are passed as parameters because a coroutine keeps those in its frame.
    // Captures would live in the lambda, which is gone at the end of this statement.
    scope.spawn([](Task<void> first, bool& finished) -> Task<void> {
        co_await std::move(first);
        finished = true;
    }(sender.prepare(files, h.share, {}), finished));
    // Needs no waiting, as spawn() runs the preparation up to its first suspension, and that is
    // the sleep in the cleaner.
    ASSERT_TRUE(fs::exists(h.folder() / "plain"));

    // The first run still sits in its sleep, so this one meets a folder in use. It must neither
    // disturb the copies there nor queue anything, and the single entry checked at the end
    // confirms the latter.
    EXPECT_EQ(refusalOf(sender.prepare(files, h.share, {})), ShareSenderError::Case::alreadyPrepared);
    h.clock.advance(std::chrono::seconds{1});
    ASSERT_TRUE(test::waitFor([&] { return finished; }));
    EXPECT_TRUE(PreparedMarker::read(h.folder()));
    EXPECT_EQ(h.queue.queued.size(), 1u);
}

// Withdrawal wins over a preparation under way, at its start as after its last object: nothing of the
// share is written or queued after it, and the preparation says why it ended.
TEST(ShareSender, AShareWithdrawnWhileItIsPreparedStaysWithdrawn)
{
    // Both values are represented exactly as doubles, so the comparison with the reported fraction
    // is reliable.
    for (const double withdrawnAt : {0.0, 1.0}) {
        LocalHarness h;
        h.share.itemCount = 1;
        h.http.answer = [](const HttpRequest&) { return HttpResponse{200, {}, R"({"formats":[1]})", {}}; };
        ShareSender sender{h.client, h.store, h.queue, copyingMedia(), h.clock};
        Scope scope{[](const std::exception_ptr&) { ADD_FAILURE() << "the withdrawal failed"; }};
        // Starts the withdrawal from inside prepare() itself, so the two interleave at a chosen
        // point without threads or sleeps.
        const auto progress = [&](double fraction) {
            if (fraction == withdrawnAt)
                scope.spawn(sender.withdraw(h.share));
        };
        const std::vector<ShareSource> files{
            {writeFile(test::freshFolder("src") / "a.txt", "a"), u"a.txt"_s, ItemKind::file}};
        EXPECT_EQ(refusalOf(sender.prepare(files, h.share, progress)), ShareSenderError::Case::withdrawn)
            << withdrawnAt;
        // Checked after prepare() has ended: a late write by the preparation would bring the
        // folder back, and a late enqueue would upload a share that no longer exists.
        EXPECT_FALSE(fs::exists(h.folder())) << withdrawnAt;
        EXPECT_TRUE(h.queue.queued.empty()) << withdrawnAt;
        EXPECT_EQ(h.queue.cancelled, std::vector{h.share.id}) << withdrawnAt;
        EXPECT_FALSE(h.store.key(h.share.id)) << withdrawnAt;
        // A new attempt gives another reason than the interrupted one, since by now the key is
        // gone.
        EXPECT_EQ(refusalOf(sender.prepare(files, h.share, {})), ShareSenderError::Case::noKey) << withdrawnAt;
    }
}

TEST(ShareSender, AShareOneBytePastTheLimitIsRefusedBeforeAnythingIsWritten)
{
    LocalHarness h;
    h.share.itemCount = 1;
    h.http.answer = [](const HttpRequest&) { return HttpResponse{200, {}, R"({"formats":[1]})", {}}; };
    // Sealed, with the allowance for the description, this comes to 2 GiB and one byte.
    constexpr std::int64_t plain = 2'146'893'925;
    ShareMedia media = copyingMedia();
    // The source has a single byte and the cleaned file is the huge one, so the limit has to be
    // applied to what cleaning produced.
    media.sanitize = [](ShareSource source, fs::path folder) -> Task<SanitizedFile> {
        const fs::path big = folder / "big";
        test::emptyFile(big);
        fs::resize_file(big, plain); // sparse: nothing is written
        co_return SanitizedFile{big, source.name, u"application/octet-stream"_s, source.kind, SanitizeRoute::untouched};
    };
    ShareSender sender{h.client, h.store, h.queue, media, h.clock};
    const ShareSource file{writeFile(test::freshFolder("src") / "a.bin", "a"), u"a.bin"_s, ItemKind::file};
    EXPECT_EQ(refusalOf(sender.prepare({file}, h.share, {})), ShareSenderError::Case::tooLarge);
    // The folder itself may stay, but claim and plain must be gone, or the next attempt would be
    // refused as interrupted.
    EXPECT_TRUE(fs::is_empty(h.folder()));
    EXPECT_TRUE(h.queue.queued.empty());
}

TEST(ShareSender, AFileThatChangesWhileItIsCleanedOrIsNoFileIsNeverShared)
{
    // Turns each outcome into a word, so that a failing check shows what happened instead. The
    // general handler comes last, since handlers are tried in order and it would take the specific
    // errors too.
    const auto refused = [](LocalHarness& h, ShareSender& sender, const ShareSource& source) -> std::string {
        try {
            test::run(sender.prepare({source}, h.share, {}));
            return "shared";
        } catch (const ShareSenderError& error) {
            return error.which() == ShareSenderError::Case::changed ? "changed" : error.what();
        } catch (const NotAFileError&) {
            return "not a file";
        } catch (const std::exception& error) {
            return error.what();
        }
    };
    const auto setUp = [](LocalHarness& h) {
        h.share.itemCount = 1;
        h.http.answer = [](const HttpRequest&) { return HttpResponse{200, {}, R"({"formats":[1]})", {}}; };
    };
    for (const auto& change : test::fileChanges()) {
        LocalHarness h;
        setUp(h);
        ShareMedia media = copyingMedia();
        // Changes the source while it is being copied, so the copy may mix old and new content.
        // The cleaner itself reports success; noticing the change is left to the sender.
        media.sanitize = [&change](ShareSource source, fs::path folder) -> Task<SanitizedFile> {
            const fs::path copy = folder / source.url.filename();
            test::copyChangingHalfway(source.url, copy, change.apply);
            co_return SanitizedFile{copy, source.name, u"text/plain"_s, source.kind, SanitizeRoute::untouched};
        };
        ShareSender sender{h.client, h.store, h.queue, media, h.clock};
        // Large enough that there is still something to copy when the change is made.
        const ShareSource file{writeFile(test::freshFolder("src") / "a.txt", QByteArray(100'000, 'a')), u"a.txt"_s,
                               ItemKind::file};
        EXPECT_EQ(refused(h, sender, file), "changed") << change.what;
        EXPECT_TRUE(fs::is_empty(h.folder())) << change.what;
        EXPECT_TRUE(h.queue.queued.empty()) << change.what;
    }
    for (const auto& [what, path] : test::notFiles(test::freshFolder("src"))) {
        LocalHarness h;
        setUp(h);
        int cleaned = 0;
        ShareMedia media = copyingMedia();
        // Not a coroutine, so the count goes up on the call itself, even if the returned task were
        // never awaited.
        media.sanitize = [&cleaned, inner = media.sanitize](ShareSource source, fs::path folder) {
            ++cleaned;
            return inner(std::move(source), std::move(folder));
        };
        ShareSender sender{h.client, h.store, h.queue, media, h.clock};
        EXPECT_EQ(refused(h, sender, {path, u"x"_s, ItemKind::file}), "not a file") << what;
        // The check has to come before cleaning, not after it: the cleaner must not even be asked
        // to open such a path.
        EXPECT_EQ(cleaned, 0) << what << " reached the cleaner";
        EXPECT_TRUE(fs::is_empty(h.folder())) << what;
        EXPECT_TRUE(h.queue.queued.empty()) << what;
    }
}

TEST(ShareSender, AnObjectThatDoesNotSealToItsMeasuredSizeIsNeverQueued)
{
    LocalHarness h;
    h.share.itemCount = 1;
    // Format 2 has to be offered here, as the packed file would otherwise go unused and its size
    // would not matter.
    h.http.answer = [](const HttpRequest&) { return HttpResponse{200, {}, R"({"formats":[1,2]})", {}}; };
    ShareMedia media = copyingMedia();
    // The packed file grew after it was measured.
    media.pack = [](SanitizedFile, std::int64_t, fs::path folder) -> Task<std::optional<PackedFile>> {
        // Five bytes on disk against the three reported. The sealed object would then not have the
        // length that the description and the queue were told.
        const fs::path packed = writeFile(folder / "packed", "ppppp");
        co_return PackedFile{packed, 3, u"deflate"_s, u"digest"_s};
    };
    ShareSender sender{h.client, h.store, h.queue, media, h.clock};
    const ShareSource file{writeFile(test::freshFolder("src") / "a.bin", "0123456789"), u"a.bin"_s, ItemKind::file};
    EXPECT_EQ(refusalOf(sender.prepare({file}, h.share, {})), ShareSenderError::Case::changed);
    // The marker is what a later run trusts to queue objects without building them, so it must not
    // exist after a failed seal.
    EXPECT_FALSE(PreparedMarker::read(h.folder()));
    EXPECT_TRUE(h.queue.queued.empty());
}

TEST(ShareSender, PacksAndPreviewsOnlyWhatTheRelayCanRead)
{
    struct Row {
        const char* health;
        std::int64_t packedSize;
        std::int64_t version;
        bool packed;
        bool previewed;
    };
    // Packing and previews both depend on format 2. An answer that is not JSON counts as format 1,
    // so an unreadable reply lowers the features and does not stop the share.
    const Row rows[] = {
        {R"({"formats":[1,2]})", 3, 2, true, true},
        {R"({"formats":[1,2]})", 0, 2, false, true}, // an empty packing is not used, the preview still is
        {R"({"formats":[1]})", 3, 1, false, false},
        {"not json", 3, 1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.health);
        SCOPED_TRACE(row.packedSize);
        LocalHarness h;
        h.http.answer = [&](const HttpRequest&) { return HttpResponse{200, {}, row.health, {}}; };
        ShareMedia media = copyingMedia();
        // The preview and the packed file are offered for each item and in each row, so where they
        // are missing from the result, the sender has left them out.
        media.poster = [](SanitizedFile) -> Task<std::optional<QByteArray>> { co_return QByteArray("JPEG!"); };
        media.pack = [&](SanitizedFile, std::int64_t, fs::path folder) -> Task<std::optional<PackedFile>> {
            const fs::path packed = writeFile(folder / "packed", QByteArray(row.packedSize, 'p'));
            co_return PackedFile{packed, row.packedSize, u"deflate"_s, u"digest"_s};
        };
        ShareSender sender{h.client, h.store, h.queue, media, h.clock};
        const fs::path sources = test::freshFolder("src");
        const std::vector<ShareSource> files{
            {writeFile(sources / "photo.bin", "0123456789"), u"photo.bin"_s, ItemKind::file},
            {writeFile(sources / "note.txt", "text"), u"note.txt"_s, ItemKind::text},
        };
        test::run(sender.prepare(files, h.share, {}));

        static constexpr std::int64_t versions[] = {1, 2};
        const ShareMeta meta = RelayCrypto::openMeta(readAll(h.folder() / "obj-0.enc"), h.key, versions);
        EXPECT_EQ(meta.v, row.version);
        ASSERT_EQ(meta.items.size(), 2u);
        // The size stays that of the cleaned file, 10 bytes, even when 3 packed bytes are sent;
        // enc and sha256 are set only with packing.
        EXPECT_EQ(meta.items[0].size, 10);
        EXPECT_EQ(meta.items[0].enc, row.packed ? std::optional(u"deflate"_s) : std::nullopt);
        EXPECT_EQ(meta.items[0].sha256, row.packed ? std::optional(u"digest"_s) : std::nullopt);
        EXPECT_EQ(meta.items[0].head, row.previewed ? std::optional<std::int64_t>(5) : std::nullopt);
        // A text item gets none of the three, even where the relay reads format 2.
        EXPECT_FALSE(meta.items[1].enc || meta.items[1].sha256 || meta.items[1].head);
        const std::int64_t body = row.packed ? row.packedSize : 10;
        // Preview and body share one object, and sealing adds 16 bytes: 5 + 3 + 16 = 24 in the
        // first row, 5 + 10 + 16 = 31 in the second, and 10 + 16 = 26 in the last two.
        EXPECT_EQ(fs::file_size(h.folder() / "obj-1.enc"), (row.previewed ? 5 : 0) + body + 16);
        EXPECT_EQ(fs::file_size(h.folder() / "obj-2.enc"), 4 + 16);

        // The queue gets exactly the objects written, the description first, with the account's token.
        ASSERT_EQ(h.queue.queued.size(), 1u);
        const auto& [id, items] = h.queue.queued[0];
        EXPECT_EQ(id, h.share.id);
        ASSERT_EQ(items.size(), 3u);
        for (std::size_t n = 0; n < items.size(); ++n) {
            const fs::path file = h.folder() / ("obj-" + std::to_string(n) + ".enc");
            // The queued size is that of the sealed file on disk, not of the plain content.
            EXPECT_EQ(items[n], (UploadItem{std::int64_t(n), file, std::int64_t(fs::file_size(file))}));
        }
        EXPECT_EQ(PreparedMarker::read(h.folder()), items);
        EXPECT_EQ(h.queue.auth, UploadAuth::token(u"token-1"_s));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(h.folder()))
            left.push_back(entry.path().filename().string());
        // A directory is listed in no set order, so the names are sorted before comparing. The
        // packed file and the plain folder must not be among them.
        std::ranges::sort(left);
        EXPECT_EQ(left, (std::vector<std::string>{"claim", "obj-0.enc", "obj-1.enc", "obj-2.enc", "prepared.json"}));
    }
}

TEST(ShareSender, CreatesOnlySharesWhoseIdTheRelayGaveInShape)
{
    // A usable id has 22 characters of the base64url alphabet. The cases with +, / and = have the
    // right length, so they fail by their characters alone.
    const std::tuple<std::string, bool> cases[] = {
        {std::string(22, 'a'), true},        {"Ab-_" + std::string(18, '9'), true}, {std::string(21, 'a'), false},
        {std::string(23, 'a'), false},       {"+" + std::string(21, 'a'), false},   {"/" + std::string(21, 'a'), false},
        {std::string(21, 'a') + "=", false},
    };
    for (const auto& [id, usable] : cases) {
        SCOPED_TRACE(id);
        LocalHarness h;
        h.http.answer = [&](const HttpRequest&) {
            // The reply leaves out ttl and varies after_upload with the id, so both values of that
            // flag are covered.
            const Json::Value made{
                {"id", id}, {"code", "K7Q"}, {"expires_at", 50}, {"after_upload", id.starts_with("Ab")}};
            return HttpResponse{200, {}, Json::dump(made), {}};
        };
        ShareSender sender{h.client, h.store, h.queue, copyingMedia(), h.clock};
        if (!usable) {
            EXPECT_THROW(test::run(sender.createShare(3, ShareTTL::hour, u"t"_s)), RelayAPIError);
            EXPECT_FALSE(h.store.key(QString::fromStdString(id)));
            EXPECT_FALSE(fs::exists(h.store.sharesFile()));
            // One request means that the creation was not followed by a deletion, which would have
            // had to send the malformed id back. Nothing is stored under it either.
            EXPECT_EQ(h.http.requests.size(), 1u);
            continue;
        }
        const ActiveShare made = test::run(sender.createShare(3, ShareTTL::hour, u"t"_s));
        // Three items need four objects, as the description takes one of its own.
        EXPECT_EQ(Json::parse(std::get<QByteArray>(h.http.requests[0].body)),
                  (Json::Value{{"objects", 4}, {"ttl", 3600}}));
        EXPECT_EQ(made.ttl, 3600); // the relay named none
        EXPECT_TRUE(made.asks);
        EXPECT_EQ(made.afterUpload, id.starts_with("Ab"));
        EXPECT_EQ(made.awaitingUpload, id.starts_with("Ab"));
        // The creation time comes from the local clock, which stands still here, so the two can be
        // compared exactly.
        EXPECT_EQ(made.createdAt, UnixTime::from(h.clock.now()));
        EXPECT_TRUE(h.store.key(made.id));
        EXPECT_EQ(h.store.loadShares(), std::vector{made});
    }
}

} // namespace
} // namespace plivok
