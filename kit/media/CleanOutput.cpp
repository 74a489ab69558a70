/*
 * Carries out a description of a cleaned file by writing it to disk. The write method picks one of
 * two routes: a patched output copies the whole source, then overwrites parts of the copy and may
 * cut it, while an assembled output appends literal bytes and source ranges one after another.
 * Both routes share the same copy and write loops, which work at absolute offsets, and both sync
 * as their last step. Errors leave as exceptions, with the descriptors closed during unwinding.
 */
#include "kit/media/CleanOutput.h"

#include "kit/media/CleanError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace plivok {

namespace {

// Upper bound for one write or copy call, and so also for the fallback read buffer in copyRange.
constexpr std::int64_t chunk = std::int64_t{4} * 1024 * 1024;

// Reads errno, so it must be called right after the failing system call, before anything else can
// change the value.
[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Sole owner of a file descriptor. A negative value means it owns nothing, which lets callers wrap
// the result of open first and test it afterwards.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_); // a close error after the sync loses nothing
    }
    // The moved-from object is left at -1, so the descriptor is closed exactly once.
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

Descriptor openSource(const std::filesystem::path& source)
{
    Descriptor fd{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (fd.get() < 0)
        fail("open source");
    return fd;
}

// Returns the raw result instead of throwing, because the two callers report a failure
// differently: writePatched with the system error, writeAssembled with a CleanError.
int createDestination(const std::filesystem::path& destination)
{
    return ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// One pwrite may take fewer bytes than asked, so pointer, offset and remaining count advance by
// what was really written. After 3 of 10 bytes at offset 100, the next call writes 7 at 103.
void writeAll(int fd, const char* data, std::int64_t count, std::int64_t at)
{
    while (count > 0) {
        const auto written = ::pwrite(fd, data, std::size_t(std::min(count, chunk)), at);
        if (written < 0) {
            // An interrupted call wrote nothing, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            fail("write");
        }
        data += written;
        at += written;
        count -= written;
    }
}

// Reuses one block of at most 65536 zero bytes, so memory stays small however long the run is. A
// count of 150000 goes out as 65536, 65536 and 18928 bytes.
void writeZeroes(int fd, std::int64_t count, std::int64_t at)
{
    const QByteArray zeroes(qsizetype(std::min(count, std::int64_t{65536})), '\0');
    while (count > 0) {
        const auto step = std::min<std::int64_t>(count, zeroes.size());
        writeAll(fd, zeroes.constData(), step, at);
        at += step;
        count -= step;
    }
}

// Copies source bytes lower ..< upper to `at`; a source that ends early is the file having shrunk. The
// kernel copies (or shares the blocks, where the file system can) without the bytes passing through here;
// where it cannot, the bytes are read and written.
void copyRange(int from, int to, std::int64_t lower, std::int64_t upper, std::int64_t at, bool mustFill)
{
    bool inKernel = true;
    QByteArray buffer;
    while (lower < upper) {
        ssize_t got = -1;
        if (inKernel) {
            // The offsets are passed as local copies, so the kernel leaves both file positions
            // alone; progress is taken from the returned count instead.
            loff_t in = lower;
            loff_t out = at;
            got = ::copy_file_range(from, &in, to, &out, std::size_t(std::min(upper - lower, chunk)), 0);
            // These errors mean the kernel cannot copy between this pair of files. The loop goes
            // on from the current position with plain reads, keeping what was already copied.
            if (got < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                inKernel = false;
                continue;
            }
        } else {
            // Allocated at the first fallback read and reused after that; the remaining count only
            // shrinks, so the first size is always enough.
            if (buffer.isEmpty())
                buffer = QByteArray(qsizetype(std::min(upper - lower, chunk)), Qt::Uninitialized);
            got =
                ::pread(from, buffer.data(), std::size_t(std::min<std::int64_t>(upper - lower, buffer.size())), lower);
            if (got > 0)
                writeAll(to, buffer.constData(), got, at);
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail("copy source");
        }
        // Zero means the source has ended. An assembled piece must be complete, because its caller
        // advances by the full range length and a short copy would leave a gap.
        if (got == 0) {
            if (mustFill)
                throw CleanError::malformed(QStringLiteral("plik krótszy, niż był"));
            return;
        }
        lower += got;
        at += got;
    }
}

// The source is opened and measured before the destination is created, so a source that cannot be
// read leaves no new file behind. Patches must follow the copy, which would otherwise overwrite
// them.
void writePatched(const CleanOutput::Patched& output, const std::filesystem::path& source,
                  const std::filesystem::path& destination)
{
    const auto from = openSource(source);
    struct stat info{};
    if (::fstat(from.get(), &info) != 0)
        fail("stat source");
    Descriptor to{createDestination(destination)};
    if (to.get() < 0)
        fail("create destination");
    copyRange(from.get(), to.get(), 0, std::max<std::int64_t>(info.st_size, 0), 0, false);
    for (const auto& patch : output.patches) {
        if (patch.offset < 0)
            throw std::invalid_argument("patch before the start of the file");
        if (patch.bytes.isEmpty())
            writeZeroes(to.get(), patch.zeroes, patch.offset);
        else
            writeAll(to.get(), patch.bytes.constData(), patch.bytes.size(), patch.offset);
    }
    // Cutting comes after the patches, since a patch past the cut would make the file grow again.
    // The test is on the optional being set, so a cut to zero length is honoured.
    if (output.truncateTo && ::ftruncate(to.get(), *output.truncateTo) != 0)
        fail("truncate");
    // A write the disk refuses late (full, failing) is told here, not after the copy was reported made.
    if (::fsync(to.get()) != 0)
        fail("sync");
}

void writeAssembled(const CleanOutput::Assembled& output, const std::filesystem::path& source,
                    const std::filesystem::path& destination)
{
    Descriptor to{createDestination(destination)};
    if (to.get() < 0)
        throw CleanError::malformed(QStringLiteral("nie da się zapisać"));
    const auto from = openSource(source);
    // Running end of the output, equal to the summed length of the pieces written so far.
    std::int64_t at = 0;
    for (const auto& piece : output.pieces) {
        if (const auto* bytes = std::get_if<QByteArray>(&piece)) {
            writeAll(to.get(), bytes->constData(), bytes->size(), at);
            at += bytes->size();
        } else {
            const auto& range = std::get<CleanOutput::Range>(piece);
            // An empty range, with both ends equal, passes and copies nothing.
            if (range.lower < 0 || range.upper < range.lower)
                throw std::invalid_argument("piece with a reversed range");
            copyRange(from.get(), to.get(), range.lower, range.upper, at, true);
            at += range.upper - range.lower;
        }
    }
    if (::fsync(to.get()) != 0)
        fail("sync");
}

} // namespace

void CleanOutput::write(const std::filesystem::path& source, const std::filesystem::path& destination) const
{
    // The variant holds one of two cases, so a null patched() means assembled() is not null.
    if (const auto* output = patched())
        writePatched(*output, source, destination);
    else
        writeAssembled(*assembled(), source, destination);
}

// Joins a range to the previous piece when it starts where that one ends: 8 to 33 followed by 33
// to 100 becomes 8 to 100. Literal bytes in between prevent the join, and order never changes.
std::vector<CleanOutput::Piece> CleanOutput::coalescedPieces(const std::vector<Piece>& pieces)
{
    std::vector<Piece> result;
    result.reserve(pieces.size());
    for (const auto& piece : pieces) {
        const auto* range = std::get_if<Range>(&piece);
        auto* last = result.empty() ? nullptr : std::get_if<Range>(&result.back());
        if (range && last && last->upper == range->lower)
            last->upper = range->upper;
        else
            result.push_back(piece);
    }
    return result;
}

} // namespace plivok
