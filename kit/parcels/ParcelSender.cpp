/*
 * Builds a parcel in a folder of its own and posts it to the recipient's relay. send() checks its
 * input, draws a share id and key, lets prepare() write the encrypted objects, seals the key into
 * a ticket and posts; only after the relay accepts are the objects queued for upload. Until then a
 * Removal guard deletes the folder if anything throws; afterwards state() or withdraw() does so,
 * finding it again through the share id. The card overload writes a JSON file and goes through the
 * same send().
 */
#include "kit/parcels/ParcelSender.h"

#include "base/Await.h"
#include "base/Base64Url.h"
#include "base/Checked.h"
#include "base/FileStamp.h"
#include "base/PrivateFile.h"
#include "base/Random.h"
#include "base/ReadableFile.h"
#include "base/Strings.h"
#include "kit/media/ShareType.h"
#include "kit/ownid/NameDirectory.h"
#include "kit/parcels/ParcelSeal.h"
#include "kit/relay/RelayAPIError.h"
#include "kit/relay/RelayCrypto.h"

#include <QFile>
#include <QUuid>

namespace plivok {

namespace fs = std::filesystem;

namespace {

// Counted in the size estimate for the description, whose sealed size is not known until the files
// have been encrypted.
constexpr std::int64_t metaAllowance = 65'564;

/// Removes a folder when it goes, unless told to keep it.
class Removal {
public:
    explicit Removal(fs::path folder) : folder_(std::move(folder)) {}
    ~Removal()
    {
        // An empty path means keep() was called. Errors are swallowed because a destructor may run
        // during unwinding, where a second exception would end the program.
        if (!folder_.empty()) {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
    }
    Removal(const Removal&) = delete;
    Removal& operator=(const Removal&) = delete;
    void keep() { folder_.clear(); }

private:
    fs::path folder_;
};

QString typeOf(const ShareSource& source)
{
    if (const FileType* type = contentType(source); type && !type->mime.empty())
        return QString::fromUtf8(type->mime.data(), qsizetype(type->mime.size()));
    return source.kind == ItemKind::text ? QStringLiteral("text/plain") : QStringLiteral("application/octet-stream");
}

/// The sealed size of the input, or none when it is no longer the file measured: what is opened now is
/// a regular file with the same stamp, so a link to a device or a pipe put in its place is never read.
std::optional<std::int64_t> encrypt(const fs::path& input, const FileStamp& stamp, const fs::path& object,
                                    const ShareKey& key, std::int64_t index)
{
    std::optional<ReadableFile> opened;
    try {
        opened.emplace(ReadableFile::open(input));
    } catch (const NotAFileError&) {
        return std::nullopt;
    }
    // The stamp is taken from the open file, not from the path, so the file compared is the one
    // then encrypted, even if the path is replaced in between.
    if (FileStamp::of(opened->status()) != stamp)
        return std::nullopt;
    return RelayCrypto::encryptFile(std::move(*opened), input, {}, object, key, index);
}

void report(const std::function<void(double)>& progress, double fraction)
{
    // Calling an empty std::function throws, and the card overload passes one.
    if (progress)
        progress(fraction);
}

} // namespace

struct ParcelSender::Prepared {
    std::vector<UploadItem> items;
};

ParcelSender::ParcelSender(DeviceIdentity identity, UploadQueueing& queue, fs::path workFolder, Clients clients,
                           Sanitizer sanitizer, std::function<WallTime()> now)
    : identity_(std::move(identity)),
      queue_(queue),
      workFolder_(std::move(workFolder)),
      clients_(std::move(clients)),
      sanitizer_(std::move(sanitizer)),
      now_(std::move(now))
{
}

fs::path ParcelSender::shareFolder(const QString& share) const
{
    return workFolder_ / share.toStdString();
}

Task<SentParcel> ParcelSender::send(std::vector<ShareSource> sources, DeviceCard to, QString title, bool clean,
                                    std::optional<RelayAccount> account, std::optional<CapsuleTerm> capsule,
                                    std::optional<UnixTime> opensAt, std::function<void(double)> progress)
{
    // Must come first: the server and mailbox are dereferenced below without another check.
    if (!to.canReceive())
        throw ParcelSenderError(ParcelSenderError::Case::cannotReceive);
    if (sources.empty())
        throw ParcelSenderError(ParcelSenderError::Case::noSources);
    if (qsizetype(sources.size()) > maxFiles)
        throw ParcelSenderError(ParcelSenderError::Case::tooManyFiles);

    // The id also names the folder; base64url has no slash, so it stays a single path component.
    const QString share = Base64Url::encode(Random::bytes(16));
    const ShareKey key = ShareKey::random();
    const fs::path folder = shareFolder(share);
    fs::create_directories(folder);
    Removal removal{folder};

    const qint64 files = qint64(sources.size());
    Prepared prepared = co_await prepare(std::move(sources), folder, key, clean, std::move(capsule), progress);
    const auto pub = identity_.publicKey();
    const QByteArray from(reinterpret_cast<const char*>(pub.data()), qsizetype(pub.size()));
    const QByteArray sealed = ParcelSeal::seal(key, bytesOf(to.pub), identity_.privateKey(), share, *to.box);

    std::int64_t bytes = 0;
    for (const UploadItem& item : prepared.items)
        bytes += item.size;
    std::optional<QString> token;
    if (account && sameServer(account->server, *to.server))
        token = account->token;

    const std::shared_ptr<BoxClient> client = clients_(*to.server);
    CreatedParcel created;
    try {
        // The count includes object 0, so three files are posted as four objects, and bytes is the
        // sum of the sealed sizes, not the plain ones.
        created = co_await client->createParcel(share, std::int64_t(prepared.items.size()), to, from, sealed, bytes,
                                                token, opensAt);
    } catch (const RelayAPIError& error) {
        if (error.which() == RelayAPIError::Case::notFound)
            throw ParcelSenderError(ParcelSenderError::Case::recipientGone);
        throw;
    }
    // The queued items name files inside this folder, so it must outlive the call from here on.
    removal.keep();
    queue_.enqueue(share, std::move(prepared.items), *to.server, UploadAuth::upload(created.upload));
    report(progress, 1.0);
    co_return SentParcel{created.delivery, share, created.upload,         *to.server, to.id,
                         std::move(title), files, UnixTime::from(now_()), opensAt};
}

Task<ParcelSender::Prepared> ParcelSender::prepare(std::vector<ShareSource> sources, fs::path folder, ShareKey key,
                                                   bool clean, std::optional<CapsuleTerm> capsule,
                                                   std::function<void(double)> progress)
{
    const fs::path plain = folder / "plain";
    // Acts when prepare() ends, by return or by exception, so that cleaned plaintext is not left
    // beside the encrypted objects. Without cleaning the folder was never made and there is
    // nothing to remove.
    Removal plainRemoval{plain};
    if (clean)
        fs::create_directories(plain);
    report(progress, 0.0);

    const std::size_t n = sources.size();
    std::vector<SanitizedFile> ready;
    std::vector<std::int64_t> sizes;
    std::vector<FileStamp> stamps;
    for (std::size_t i = 0; i < n; ++i) {
        const ShareSource& source = sources[i];
        // Only a regular file has a size and an end; a pipe or a device is refused before anything reads it.
        const FileStamp original = FileStamp::ofRegularFile(source.url);
        SanitizedFile file =
            clean ? co_await sanitizer_(source, plain)
                  : SanitizedFile{source.url, source.name, typeOf(source), source.kind, SanitizeRoute::untouched};
        // A cleaned copy is only as whole as the file was while the cleaner read it.
        if (clean && FileStamp::of(source.url) != original)
            throw ParcelSenderError(ParcelSenderError::Case::changed);
        // Without cleaning the original itself is encrypted, so its stamp serves; with cleaning,
        // the copy's own size and stamp count.
        const FileStamp stamp = clean ? FileStamp::ofRegularFile(file.url) : original;
        sizes.push_back(stamp.size);
        stamps.push_back(stamp);
        ready.push_back(std::move(file));
        // Measuring and cleaning fill the first half: with four files this reports 0.125, 0.25,
        // 0.375 and 0.5, and encryption goes on from 0.625.
        report(progress, 0.5 * double(i + 1) / double(n));
    }

    std::int64_t estimate = 0;
    try {
        // Checked before any encryption is spent on a parcel that cannot go. A sum that overflows
        // counts as too large as well, while exactly maxBytes still passes.
        estimate = RelayCrypto::sealedSize(sizes, metaAllowance);
    } catch (const ArithmeticError&) {
        throw ParcelSenderError(ParcelSenderError::Case::tooLarge);
    }
    if (estimate > maxBytes)
        throw ParcelSenderError(ParcelSenderError::Case::tooLarge);

    Prepared prepared;
    std::vector<ShareMeta::Item> items;
    for (std::size_t i = 0; i < n; ++i) {
        // Object 0 is the description, so the first file becomes obj-1.enc and the second
        // obj-2.enc.
        const auto index = std::int64_t(i + 1);
        const fs::path object = folder / ("obj-" + std::to_string(index) + ".enc");
        const fs::path input = ready[i].url;
        const FileStamp stamp = stamps[i];
        const std::optional<std::int64_t> written = co_await offThread(
            [input, object, key, index, stamp] { return encrypt(input, stamp, object, key, index); });
        // What was encrypted must be the file that was measured, whole: the metadata gives its size.
        const bool unchanged =
            written && *written == RelayCrypto::sealedSize(sizes[i]) && FileStamp::of(input) == stamp;
        // Only a cleaned copy may be deleted: without cleaning, input is the caller's own file.
        // The stamp comparison above still needs the file, so the removal must follow it.
        if (clean) {
            std::error_code ignored;
            fs::remove(input, ignored);
        }
        if (!unchanged)
            throw ParcelSenderError(ParcelSenderError::Case::changed);
        items.push_back({ready[i].name, ready[i].type, sizes[i], ready[i].kind});
        prepared.items.push_back({index, object, *written});
        report(progress, 0.5 + 0.5 * double(i + 1) / double(n));
    }

    // The description comes last because it lists the names and types of the files as prepared and
    // the sizes confirmed above.
    const std::int64_t sent = UnixTime::from(now_()).truncatedSeconds();
    const ShareMeta meta = ShareMeta::make(std::move(items), sent, std::move(capsule));
    const QByteArray sealedMeta = RelayCrypto::sealMeta(meta, key, Random::bytes(12));
    const fs::path metaFile = folder / "obj-0.enc";
    co_await offThread([sealedMeta, metaFile] { PrivateFile::write(sealedMeta, metaFile); });
    // Put in front so that the position of each item equals its object index.
    prepared.items.insert(prepared.items.begin(), UploadItem{0, metaFile, std::int64_t(sealedMeta.size())});
    co_return prepared;
}

Task<ParcelState> ParcelSender::state(SentParcel parcel)
{
    const std::shared_ptr<BoxClient> client = clients_(parcel.server);
    const ParcelState state = co_await client->parcelState(parcel.id, parcel.upload);
    // A failed query throws before this, leaving uploads and folder alone. The queue is cancelled
    // first, since its items name files in the folder.
    if (state != ParcelState::uploading && state != ParcelState::waiting) {
        queue_.cancel(parcel.share);
        std::error_code ignored;
        fs::remove_all(shareFolder(parcel.share), ignored);
    }
    co_return state;
}

Task<void> ParcelSender::withdraw(SentParcel parcel)
{
    queue_.cancel(parcel.share);
    // The guard acts when the coroutine ends, after the relay was asked to delete the share, and
    // also when that request fails.
    Removal removal{shareFolder(parcel.share)};
    try {
        const std::shared_ptr<BoxClient> client = clients_(parcel.server);
        co_await client->deleteShare(parcel.share, parcel.upload);
    } catch (...) {
    }
}

Task<void> ParcelSender::setActivity(std::optional<QString> handle, SentParcel parcel)
{
    const std::shared_ptr<BoxClient> client = clients_(parcel.server);
    co_await client->reportActivity(parcel.id, parcel.upload, std::move(handle));
}

Task<void> ParcelSender::setOpening(std::optional<UnixTime> at, SentParcel parcel)
{
    // Addressed by share id, unlike state() and setActivity(), which use the delivery id.
    const std::shared_ptr<BoxClient> client = clients_(parcel.server);
    co_await client->reportOpens(parcel.share, parcel.upload, at);
}

Task<SentParcel> ParcelSender::send(DeviceCard card, DeviceCard to)
{
    if (!to.canReceive())
        throw ParcelSenderError(ParcelSenderError::Case::cannotReceive);
    const fs::path folder =
        workFolder_ / ("card-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString());
    fs::create_directories(folder);
    Removal removal{folder};
    const fs::path file = folder / "wizytowka.json";
    QFile out{QString::fromStdString(file.string())};
    const QByteArray json = card.canonicalJSON();
    // A short write or a failed flush counts as an error, so a truncated card is not sent.
    if (!out.open(QIODevice::WriteOnly) || out.write(json) != json.size() || !out.flush())
        throw fs::filesystem_error("card", file, std::make_error_code(std::errc::io_error));
    out.close();
    // Awaited here because the guard removes the folder when this coroutine ends, and the nested
    // send() still has to read the file. Its encrypted objects lie in a share folder of their own.
    co_return co_await send({ShareSource{file, QStringLiteral("wizytowka.json"), ItemKind::card}}, std::move(to),
                            tx("Wizytówka"), false, std::nullopt, std::nullopt, std::nullopt, {});
}

} // namespace plivok
