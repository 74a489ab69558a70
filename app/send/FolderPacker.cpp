/*
 * Packs folders one after another: pack() runs on the calling thread and hands each folder to the
 * blocking write() on a worker thread, then has the finished archive's names marked as UTF-8.
 * write() first registers every entry with libzip, which reads the file contents only when the
 * archive is closed, so most of the time, the progress and the cancelling belong to that close.
 * The two threads share a State of atomic flags, held by shared pointer so that it outlives the
 * packer if need be.
 */
#include "app/send/FolderPacker.h"

#include "app/send/ZipFileSource.h"
#include "app/send/ZipLibrary.h"
#include "app/send/ZipNames.h"
#include "base/Await.h"
#include "base/CrossThread.h"
#include "base/FileStamp.h"
#include "base/Log.h"
#include "platform/SharedLibrary.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include <sys/stat.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"wysyłanie"};

bool isUtf8(const std::string& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error. The decoder works lazily:
    // only the conversion to QString below runs it, and without that hasError() would have nothing
    // to report.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
    return !decoder.hasError();
}

// Borrowed pointers to the functions given to write(); libzip gets the address of this struct, so
// it must live until the archive is closed or discarded.
struct Callbacks {
    const std::function<bool()>* stop;
    const std::function<void(double)>* progress;
};

void reportProgress(zip_t*, double fraction, void* state)
{
    const auto* callbacks = static_cast<Callbacks*>(state);
    if (*callbacks->progress)
        (*callbacks->progress)(fraction);
}

int cancelRequested(zip_t*, void* state)
{
    // A non-zero answer makes libzip abandon the close, which then returns an error.
    return (*static_cast<Callbacks*>(state)->stop)() ? 1 : 0;
}

/// Unix mode bits in the external attributes, so that unzippers restore modes and links.
void setMode(const ZipLibrary& zip, zip_t* archive, zip_int64_t index, mode_t mode)
{
    // The mode sits in the upper 16 bits: a regular file with mode 0100644 (0x81A4) gives
    // 0x81A40000.
    zip.file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16);
}

/// The regular files an archive reads as it is written, each as it was when it was added.
using Stamps = std::vector<std::pair<fs::path, FileStamp>>;

bool addEntry(const ZipLibrary& zip, zip_t* archive, const fs::directory_entry& entry, const std::string& name,
              Stamps& stamps)
{
    // File names on disk are plain bytes and need not be UTF-8; libzip refuses a name declared as
    // UTF-8 that is not.
    const zip_flags_t encoding = isUtf8(name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW;
    struct stat info{};
    // lstat describes a link itself; stat would follow it, and the target would be packed in its
    // place.
    if (::lstat(entry.path().c_str(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode)) {
        const zip_int64_t index = zip.dir_add(archive, (name + '/').c_str(), encoding);
        if (index < 0)
            return false;
        setMode(zip, archive, index, info.st_mode);
        return true;
    }
    zip_source_t* source = nullptr;
    if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (error)
            return false;
        // The archive frees its copy of the target with the entry, and a target is never empty.
        auto* copy = static_cast<char*>(std::malloc(target.size()));
        if (!copy)
            return false;
        std::ranges::copy(target, copy);
        // The last argument hands the buffer to libzip, but only if the call succeeds; on failure
        // it is still ours to free.
        source = zip.source_buffer(archive, copy, target.size(), 1);
        if (!source) {
            std::free(copy);
            return false;
        }
    } else if (S_ISREG(info.st_mode)) {
        // The stamp is taken before any content is read, so a write at any later moment shows as a
        // difference when write() compares the stamps at the end.
        const auto stamp = FileStamp::of(entry.path());
        if (!stamp)
            return false;
        stamps.emplace_back(entry.path(), *stamp);
        source = ZipFileSource::make(zip, archive, entry.path(), *stamp);
        if (!source)
            return false;
    } else {
        return true; // pipes, sockets and devices have no content to send
    }
    // The source owns a link's copied target from here, and frees it with itself or with the archive;
    // the analyser cannot see into libzip.
    const zip_int64_t index =
        zip.file_add(archive, name.c_str(), source, encoding); // NOLINT(clang-analyzer-unix.Malloc)
    if (index < 0) {
        // file_add takes over the source only on success.
        zip.source_free(source);
        return false;
    }
    if (S_ISLNK(info.st_mode))
        zip.set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    setMode(zip, archive, index, info.st_mode);
    return true;
}

} // namespace

struct FolderPacker::State {
    std::atomic<bool> stopped = false;
    std::atomic<bool> changed = false;
};

// self_ holds a pointer to this packer and dies with it. Progress reports carry a weak pointer to
// it, so one that arrives after the destruction finds nothing to call.
FolderPacker::FolderPacker() : state_(std::make_shared<State>()), self_(std::make_shared<FolderPacker*>(this)) {}

bool FolderPacker::stopped() const
{
    return state_->stopped.load();
}

FolderPacker::~FolderPacker()
{
    stop();
}

void FolderPacker::stop()
{
    state_->stopped = true;
}

bool FolderPacker::sawChange() const
{
    return state_->changed.load();
}

FolderPacker::Written FolderPacker::write(const fs::path& folder, const fs::path& archivePath,
                                          const std::function<bool()>& stop,
                                          const std::function<void(double)>& progress)
{
    const ZipLibrary* zip = nullptr;
    try {
        zip = &ZipLibrary::get();
    } catch (const LibraryError& error) {
        log.error("bez libzip nie da się spakować folderu: %1", QString::fromUtf8(error.what()));
        return Written::failed;
    }
    int error = 0;
    // ZIP_EXCL refuses a path that is already taken. That is why the return below removes nothing:
    // the file there would not be from this call.
    zip_t* archive = zip->open(archivePath.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        return Written::failed;
    const auto removeArchive = [&] {
        std::error_code ignored;
        fs::remove(archivePath, ignored);
    };
    const auto fail = [&] {
        zip->discard(archive);
        removeArchive();
        return Written::failed;
    };
    Stamps stamps;
    const std::string top = folder.filename().string();
    if (!addEntry(*zip, archive, fs::directory_entry(folder), top, stamps))
        return fail();
    std::error_code walkError;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, walkError);
    for (; !walkError && walk != fs::recursive_directory_iterator(); walk.increment(walkError)) {
        if (stop())
            return fail();
        // Names start with the folder's own: for /a/Foto, the file /a/Foto/lato/1.jpg becomes
        // "Foto/lato/1.jpg".
        const std::string name = (fs::path(top) / walk->path().lexically_relative(folder)).generic_string();
        if (!addEntry(*zip, archive, *walk, name, stamps))
            return fail();
    }
    if (walkError)
        return fail();
    Callbacks callbacks{&stop, &progress};
    // Reports come only after a step of at least 0.005, so about 200 for an archive, however many
    // files it has.
    zip->register_progress_callback_with_state(archive, 0.005, reportProgress, nullptr, &callbacks);
    zip->register_cancel_callback_with_state(archive, cancelRequested, nullptr, &callbacks);
    // The archive holds each file as it was read; a file written to meanwhile may be held cut.
    const auto changed = [&] {
        // A file that can no longer be stamped, such as a deleted one, differs from its stored
        // stamp and counts as changed too.
        return std::ranges::any_of(stamps, [](const auto& read) { return FileStamp::of(read.first) != read.second; });
    };
    if (zip->close(archive) != 0) {
        // A failed close leaves the archive open, so its error text must be read before fail()
        // discards it. A stop during the close also ends up here.
        log.notice("archiwum się nie zapisało: %1", QString::fromUtf8(zip->strerror(archive)));
        const bool moved = changed();
        fail();
        return moved ? Written::changed : Written::failed;
    }
    // Catches a stop that came too late for the cancel callback. The successful close has already
    // freed the archive, so fail(), which discards it, must not be used from here on.
    if (stop()) {
        removeArchive();
        return Written::failed;
    }
    if (changed()) {
        log.notice("plik zmienił się w trakcie pakowania folderu");
        removeArchive();
        return Written::changed;
    }
    return Written::done;
}

Task<std::optional<std::vector<fs::path>>> FolderPacker::pack(std::vector<fs::path> folders, fs::path into)
{
    std::vector<fs::path> archives;
    QObject* home = detail::homeOf(QThread::currentThread());
    // Local copies, because the packer may be destroyed while the coroutine waits; past the first
    // co_await nothing here may touch its members directly.
    const auto state = state_;
    const std::weak_ptr<FolderPacker*> self = self_;
    const double count = double(folders.size());
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // A box for each folder lets two folders of the same name both keep it: "zip-0/Foto.zip"
        // and "zip-1/Foto.zip".
        const fs::path box = into / ("zip-" + std::to_string(i));
        if (state->stopped)
            co_return std::nullopt;
        std::error_code error;
        fs::create_directories(box, error);
        if (error)
            co_return std::nullopt;
        // Resolves a link to the folder it names; otherwise addEntry would store the top entry as
        // a link.
        const fs::path source = fs::canonical(folders[i], error);
        if (error)
            co_return std::nullopt;
        const fs::path archive = box / (source.filename().string() + ".zip");
        const Written written = co_await offThread([source, archive, state, home, self, i, count] {
            const std::function<void(double)> report = [home, self, i, count](double fraction) {
                CrossThread::post(home, [self, fraction, i, count] {
                    // Each folder takes an equal part of the range: the second of four, half
                    // written, gives (1 + 0.5) / 4 = 0.375.
                    if (const auto alive = self.lock(); alive && (*alive)->progress)
                        (*alive)->progress((double(i) + fraction) / count);
                });
            };
            return write(source, archive, [state] { return state->stopped.load(); }, report);
        });
        state->changed = written == Written::changed;
        if (written != Written::done || state->stopped)
            co_return std::nullopt;
        try {
            co_await offThread([archive] { ZipNames::markUTF8(archive); });
        } catch (const std::exception& error) {
            // The archive stays as it was written; its names then go without the flag.
            log.notice("a packed folder keeps its names without their UTF-8 flag: %1", QString::fromUtf8(error.what()));
        }
        archives.push_back(archive);
    }
    co_return archives;
}

} // namespace plivok
