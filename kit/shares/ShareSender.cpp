#include "kit/shares/ShareSender.h"

#include "base/Await.h"
#include "base/FileStamp.h"
#include "base/Log.h"
#include "base/PrivateFile.h"
#include "base/Random.h"
#include "kit/relay/RelayCrypto.h"
#include "kit/shares/PreparedMarker.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plivok {

namespace {

namespace fs = std::filesystem;

constexpr Log log{"udostepnianie"};

using Error = ShareSenderError::Case;

bool isShareId(const QString& id)
{
    if (id.size() != 22)
        return false;
    return std::ranges::all_of(id, [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
    });
}

/// An exclusive hold on a share's folder for as long as it lives, across processes too: the working
/// folder of one preparation is never cleared under it by another.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ < 0)
            throw fs::filesystem_error("share folder", folder, std::error_code(errno, std::generic_category()));
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            throw ShareSenderError(Error::alreadyPrepared);
        }
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

bool wasStarted(const fs::path& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name == "claim" || name.starts_with("obj-"))
            return true;
    }
    return false;
}

void claim(const fs::path& folder)
{
    const int fd = ::open((folder / "claim").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw ShareSenderError(Error::alreadyPrepared);
    ::close(fd);
}

void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

/// Runs `undo` when it goes: at the end, on an error and when the task is cancelled alike.
template <class F>
struct Undo {
    F undo;
    ~Undo() { undo(); }
};
template <class F>
Undo(F) -> Undo<F>;

} // namespace

/// One file on its way: the clean copy, its size, and what is encrypted for it.
struct ShareSender::Work {
    SanitizedFile clean;
    std::int64_t size = 0;
    fs::path body;
    QByteArray prefix;
    std::int64_t objectSize = 0;
    std::optional<QString> enc, sha256;
};

ShareSender::ShareSender(RelayClient& client, RelayStore& store, UploadQueueing& queue, ShareMedia media, Clock& clock)
    : client_(client), store_(store), queue_(queue), media_(std::move(media)), clock_(clock)
{
}

Task<ActiveShare> ShareSender::createShare(std::int64_t itemCount, ShareTTL ttl, QString title,
                                           std::optional<std::int64_t> bytes)
{
    const CreatedShare created = co_await client_.createShare(itemCount + 1, ttl, bytes);
    if (!isShareId(created.id))
        throw RelayAPIError(RelayAPIError::Case::invalidResponse);
    ActiveShare record = ActiveShare::make(created.id, created.code, UnixTime::from(clock_.now()), created.expiresAt,
                                           std::move(title), itemCount, true, std::nullopt,
                                           created.ttl.value_or(Lifetimes::seconds(ttl)), created.afterUpload);
    record.awaitingUpload = created.afterUpload;
    std::exception_ptr failure;
    try {
        store_.saveKey(ShareKey::random(), created.id);
        std::vector<ActiveShare> shares = store_.loadShares();
        shares.push_back(record);
        store_.saveShares(shares);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return record;
    store_.forget(created.id);
    try {
        co_await client_.deleteShare(created.id);
    } catch (const std::exception& error) {
        log.warning("Nie udało się usunąć udostępnienia z przekaźnika: %1", QString::fromUtf8(error.what()));
    }
    std::rethrow_exception(failure);
}

Task<void> ShareSender::withdraw(ActiveShare share)
{
    const QString id = share.id;
    withdrawn_.insert(id);
    queue_.cancel(id);
    try {
        co_await client_.deleteShare(id);
    } catch (const std::exception& error) {
        log.info("Przekaźnik nie usunął udostępnienia: %1", QString::fromUtf8(error.what()));
    }
    store_.forget(id);
    try {
        removeQuietly(store_.shareFolder(id));
    } catch (const std::exception&) {
    }
    try {
        std::vector<ActiveShare> shares = store_.loadShares();
        std::erase_if(shares, [&](const ActiveShare& kept) { return kept.id == id; });
        store_.saveShares(shares);
    } catch (const std::exception& error) {
        log.warning("Nie udało się zapisać listy udostępnień: %1", QString::fromUtf8(error.what()));
    }
}

Task<void> ShareSender::prepare(std::vector<ShareSource> sources, ActiveShare share,
                                std::function<void(double)> progress)
{
    if (sources.empty())
        throw ShareSenderError(Error::noSources);
    if (std::int64_t(sources.size()) != share.itemCount)
        throw ShareSenderError(Error::itemCountMismatch);
    const auto key = store_.key(share.id);
    if (!key)
        throw ShareSenderError(Error::noKey);
    const QString id = share.id;
    if (withdrawn_.contains(id))
        throw ShareSenderError(Error::withdrawn);
    if (!active_.insert(id).second)
        throw ShareSenderError(Error::alreadyPrepared);
    const Undo leave{[this, id] { active_.erase(id); }};
    const fs::path folder = store_.shareFolder(id);
    if (auto items = PreparedMarker::read(folder)) {
        queue_.enqueue(id, *std::move(items), client_.account());
        if (progress)
            progress(1.0);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await build(std::move(sources), id, *key, folder, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    // A withdrawal meanwhile is what ended it, whatever failed on the way; and what it wrote after the
    // withdrawal had cleared the folder goes too.
    if (withdrawn_.contains(id)) {
        removeQuietly(folder);
        throw ShareSenderError(Error::withdrawn);
    }
    if (failure)
        std::rethrow_exception(failure);
}

Task<void> ShareSender::build(std::vector<ShareSource> sources, QString id, ShareKey key, fs::path folder,
                              std::function<void(double)> progress)
{
    const auto report = [&](double fraction) {
        if (progress)
            progress(fraction);
    };
    // Called after every wait: a withdrawal meanwhile has removed the share, and nothing of it may follow.
    const auto stillWanted = [&] {
        if (withdrawn_.contains(id))
            throw ShareSenderError(Error::withdrawn);
    };
    const FolderLock lock(folder);
    if (wasStarted(folder))
        throw ShareSenderError(Error::interrupted);
    const fs::path plain = folder / "plain";
    removeQuietly(plain);
    fs::create_directories(plain);
    const Undo clear{[plain] { removeQuietly(plain); }};
    {
        report(0.0);
        const bool packs = co_await client_.supportsFormat(2);
        stillWanted();
        const double count = double(sources.size());
        std::vector<Work> work;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            Work file;
            // A pipe or a device has no end to read to and is refused before the cleaner sees it; a file
            // that changes while it is cleaned would leave as a cut or mixed copy.
            const FileStamp original = FileStamp::ofRegularFile(sources[i].url);
            file.clean = co_await media_.sanitize(sources[i], plain);
            stillWanted();
            if (FileStamp::of(sources[i].url) != original)
                throw ShareSenderError(Error::changed);
            file.size = FileStamp::ofRegularFile(file.clean.url).size;
            file.body = file.clean.url;
            file.objectSize = file.size;
            if (packs && sources[i].kind != ItemKind::text) {
                file.prefix = (co_await media_.poster(file.clean)).value_or(QByteArray());
                stillWanted();
                const auto packed = co_await media_.pack(file.clean, file.size, plain);
                stillWanted();
                if (packed && packed->size > 0) {
                    file.body = packed->url;
                    file.objectSize = packed->size + file.prefix.size();
                    file.enc = packed->enc;
                    file.sha256 = packed->sha256;
                } else {
                    file.objectSize = file.size + file.prefix.size();
                }
            }
            work.push_back(std::move(file));
            report(double(i + 1) * 0.5 / count);
        }

        std::vector<std::int64_t> sizes;
        sizes.reserve(work.size());
        for (const Work& file : work)
            sizes.push_back(file.objectSize);
        if (RelayCrypto::sealedSize(sizes, metaAllowance) > maxSealedBytes)
            throw ShareSenderError(Error::tooLarge);

        claim(folder);
        std::vector<ShareMeta::Item> items;
        std::vector<PreparedMarker::Entry> entries{{0, QStringLiteral("obj-0.enc"), 0}};
        for (std::size_t i = 0; i < work.size(); ++i) {
            const Work& file = work[i];
            const auto n = std::int64_t(i + 1);
            const QString name = QStringLiteral("obj-%1.enc").arg(n);
            const std::int64_t written = co_await offThread([file, key, n, target = folder / name.toStdString()] {
                const std::int64_t bytes = RelayCrypto::encryptFile(file.body, file.prefix, target, key, n);
                std::error_code ignored;
                fs::remove(file.clean.url, ignored);
                fs::remove(file.body, ignored);
                return bytes;
            });
            stillWanted();
            // The marker and the upload take this count for the object's size: it must be what the
            // measured bytes seal to, or the file changed on the way.
            if (written != RelayCrypto::sealedSize(file.objectSize))
                throw ShareSenderError(Error::changed);
            items.push_back({file.clean.name, file.clean.type, file.size, file.clean.kind, file.enc, file.sha256,
                             file.prefix.isEmpty() ? std::nullopt : std::optional(std::int64_t(file.prefix.size()))});
            entries.push_back({n, name, written});
            report(double(n) * 0.5 / count + 0.5);
        }

        ShareMeta meta = ShareMeta::make(std::move(items));
        if (std::ranges::any_of(meta.items, [](const ShareMeta::Item& item) { return item.enc || item.head; }))
            meta.v = 2;
        const QByteArray sealed = RelayCrypto::sealMeta(meta, key, Random::bytes(12));
        entries.front().size = sealed.size();
        stillWanted(); // a progress report may have withdrawn it
        co_await offThread([sealed, folder, entries] {
            PrivateFile::write(sealed, folder / "obj-0.enc");
            PreparedMarker::write(entries, folder);
        });
        stillWanted();
        // What was just recorded goes to the queue as it stands, so a marker that cannot be read back
        // at once never leaves the share prepared with nothing uploading.
        queue_.enqueue(id, PreparedMarker::items(entries, folder), client_.account());
    }
}

} // namespace plivok
