#include "kit/relay/RelayCrypto.h"

#include "base/AesGcm.h"
#include "base/Checked.h"
#include "base/CryptoError.h"
#include "base/Hkdf.h"
#include "base/ReadableFile.h"
#include "base/SystemError.h"
#include "kit/relay/ChunkPipeline.h"
#include "kit/relay/RemoveUnlessKept.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace plivok {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t segment = RelayFormat::segmentSize;
constexpr std::size_t sealedSegment = RelayFormat::sealedSegmentSize;
constexpr std::size_t tag = RelayFormat::tagSize;
// Segments in one chunk of the pipeline: large enough that system calls cost little, small enough
// that the chunks in flight stay within a few megabytes.
constexpr std::size_t batch = 16;

[[noreturn]] void fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

class Fd {
public:
    Fd(const fs::path& path, ReadableFile file) : path_(path), fd_(file.release()) {}
    Fd(const fs::path& path, int flags, const char* what) : path_(path)
    {
        do
            fd_ = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            fail(what, path, errno);
    }
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_); // only on a path that failed already, or for a file that was only read
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    /// Fills `into` as far as the file allows; fewer bytes only at its end.
    std::size_t readFull(std::uint8_t* into, std::size_t wanted)
    {
        std::size_t got = 0;
        while (got < wanted) {
            const ssize_t n = ::read(fd_, into + got, wanted - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail("read", path_, errno);
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        return got;
    }

    void writeAll(const std::uint8_t* from, std::size_t length)
    {
        while (length > 0) {
            const ssize_t n = ::write(fd_, from, length);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail("write", path_, errno);
            }
            from += n;
            length -= std::size_t(n);
        }
    }

    /// Up to `wanted` bytes from `at`; fewer, or none, where the file ends sooner.
    std::size_t readAt(std::uint8_t* into, std::size_t wanted, std::int64_t at)
    {
        for (;;) {
            const ssize_t n = ::pread(fd_, into, wanted, off_t(at));
            if (n >= 0)
                return std::size_t(n);
            if (errno != EINTR)
                fail("read", path_, errno);
        }
    }

    /// Ends a written file: a write that the file system put off and then lost fails here.
    void close()
    {
        if (const int code = closeWritten(std::exchange(fd_, -1)))
            fail("write", path_, code);
    }

    void adviseSequential() { ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL); }

private:
    fs::path path_;
    int fd_ = -1;
};

/// The prefix, then the file.
class PlainSource {
public:
    PlainSource(QByteArrayView prefix, Fd& file) : prefix_(prefix), file_(file) {}

    std::size_t readFull(std::uint8_t* into, std::size_t wanted)
    {
        std::size_t got = 0;
        if (offset_ < std::size_t(prefix_.size())) {
            got = std::min(wanted, std::size_t(prefix_.size()) - offset_);
            std::memcpy(into, prefix_.data() + offset_, got);
            offset_ += got;
        }
        return got + file_.readFull(into + got, wanted - got);
    }

private:
    QByteArrayView prefix_;
    std::size_t offset_ = 0;
    Fd& file_;
};

QByteArrayView bytes(const std::uint8_t* data, std::size_t length)
{
    return {data, qsizetype(length)};
}

void sealSegment(AesGcm& cipher, std::uint64_t index, bool last, const std::uint8_t* plain, std::size_t length,
                 std::uint8_t* out)
{
    const auto nonce = RelayCrypto::segmentNonce(index, last);
    cipher.seal(bytes(nonce.data(), nonce.size()), bytes(plain, length), {}, std::span(out, length + tag));
}

void openSegment(AesGcm& cipher, std::uint64_t index, bool last, const std::uint8_t* sealed, std::size_t length,
                 std::uint8_t* out)
{
    const auto nonce = RelayCrypto::segmentNonce(index, last);
    try {
        cipher.open(bytes(nonce.data(), nonce.size()), bytes(sealed, length), {}, std::span(out, length - tag));
    } catch (const CryptoError&) {
        throw RelayError(RelayError::Case::tampered);
    }
}

QByteArray metaAad()
{
    return QByteArray(RelayCrypto::metaLabel.data(), qsizetype(RelayCrypto::metaLabel.size()));
}

} // namespace

SecretBytes RelayCrypto::deriveKey(const ShareKey& key, QByteArrayView info)
{
    return Hkdf::derive(key.view(), {}, info, AesGcm::keySize);
}

SecretBytes RelayCrypto::objectKey(const ShareKey& key, std::int64_t index)
{
    QByteArray info(fileLabel.data(), qsizetype(fileLabel.size()));
    info += QByteArray::number(qlonglong(index));
    return deriveKey(key, info);
}

SecretBytes RelayCrypto::metaKey(const ShareKey& key)
{
    return deriveKey(key, metaAad());
}

std::array<std::uint8_t, 12> RelayCrypto::segmentNonce(std::uint64_t index, bool last)
{
    std::array<std::uint8_t, 12> nonce{};
    for (int i = 0; i < 8; ++i)
        nonce[3 + std::size_t(i)] = std::uint8_t(index >> (56 - 8 * i));
    nonce[11] = last ? 1 : 0;
    return nonce;
}

std::int64_t RelayCrypto::encryptFile(const fs::path& input, QByteArrayView prefix, const fs::path& output,
                                      const ShareKey& key, std::int64_t index)
{
    // Only a regular file has a size; a device is read as it comes, and a pipe is refused.
    return encryptFile(ReadableFile::open(input, ReadableFile::Admits::allButStreams), input, prefix, output, key,
                       index);
}

std::int64_t RelayCrypto::encryptFile(ReadableFile input, const fs::path& name, QByteArrayView prefix,
                                      const fs::path& output, const ShareKey& key, std::int64_t index)
{
    AesGcm cipher(objectKey(key, index).view());
    Fd in(name, std::move(input));
    in.adviseSequential();
    Fd out(output, O_WRONLY | O_CREAT | O_TRUNC, "create");
    PlainSource source(prefix, in);

    // Every chunk but the last is whole segments, so a segment never straddles two chunks.
    const std::int64_t sealed = ChunkPipeline::run({
        .inputSize = batch * segment,
        .outputSize = batch * sealedSegment,
        .read = [&](std::span<std::uint8_t> into) { return source.readFull(into.data(), into.size()); },
        .transform =
            [&](std::span<const std::uint8_t> plain, std::span<std::uint8_t> sealed, std::uint64_t chunk, bool last) {
                std::uint64_t k = chunk * batch;
                std::size_t used = 0, ready = 0;
                do {
                    const std::size_t piece = std::min(segment, plain.size() - used);
                    const bool final = last && used + piece == plain.size();
                    sealSegment(cipher, k++, final, plain.data() + used, piece, sealed.data() + ready);
                    used += piece;
                    ready += piece + tag;
                } while (used < plain.size());
                return ready;
            },
        .write = [&](std::span<const std::uint8_t> bytes) { out.writeAll(bytes.data(), bytes.size()); },
    });
    out.close();
    return sealed;
}

namespace {

/// The plaintext of the sealed object that `read` gives, written to `output`, which is removed unless
/// every segment opened. The bytes are left to the page cache and the kernel's own writeback: asking
/// for them to be written at once would give them blocks in the file system's running transaction,
/// and every small file synced after it, a settings file or the inbox, would then wait for all of it.
void openObject(const std::function<std::size_t(std::span<std::uint8_t>)>& read, const fs::path& output,
                const ShareKey& key, std::int64_t index)
{
    AesGcm cipher(RelayCrypto::objectKey(key, index).view());
    Fd out(output, O_WRONLY | O_CREAT | O_TRUNC, "create");
    RemoveUnlessKept guard(output);

    ChunkPipeline::run({
        .inputSize = batch * sealedSegment,
        .outputSize = batch * segment,
        .read = read,
        .transform =
            [&](std::span<const std::uint8_t> sealed, std::span<std::uint8_t> plain, std::uint64_t chunk, bool last) {
                std::uint64_t k = chunk * batch;
                std::size_t used = 0, ready = 0;
                do {
                    const std::size_t piece = std::min(sealedSegment, sealed.size() - used);
                    const bool final = last && used + piece == sealed.size();
                    if (final && piece < tag)
                        throw RelayError(RelayError::Case::truncated);
                    openSegment(cipher, k++, final, sealed.data() + used, piece, plain.data() + ready);
                    used += piece;
                    ready += piece - tag;
                } while (used < sealed.size());
                return ready;
            },
        .write = [&](std::span<const std::uint8_t> bytes) { out.writeAll(bytes.data(), bytes.size()); },
    });
    out.close();
    guard.keep();
}

} // namespace

void RelayCrypto::decryptFile(const fs::path& sealedPath, const fs::path& output, const ShareKey& key,
                              std::int64_t index)
{
    Fd in(sealedPath, O_RDONLY, "open");
    in.adviseSequential();
    openObject([&](std::span<std::uint8_t> into) { return in.readFull(into.data(), into.size()); }, output, key, index);
}

void RelayCrypto::decryptGrowing(const fs::path& sealedPath, std::int64_t size,
                                 const std::function<std::int64_t(std::int64_t)>& beyond, const fs::path& output,
                                 const ShareKey& key, std::int64_t index)
{
    // No sealed object is shorter than one tag, so such a size is refused before its file is looked at.
    if (size < std::int64_t(tag))
        throw RelayError(RelayError::Case::truncated);
    // The file is there once its first bytes are, or once the download has ended.
    std::int64_t known = beyond(0);
    Fd in(sealedPath, O_RDONLY, "open");
    std::int64_t at = 0;
    openObject(
        [&](std::span<std::uint8_t> into) {
            std::size_t got = 0;
            while (got < into.size() && at < size) {
                if (at >= known)
                    known = std::min(size, beyond(at));
                if (known <= at)
                    throw RelayError(RelayError::Case::truncated);
                const auto wanted = std::min(into.size() - got, std::size_t(known - at));
                const std::size_t n = in.readAt(into.data() + got, wanted, at);
                if (n == 0) {
                    // A download that started over cuts the file and writes the same bytes again; they
                    // are all back once it has passed what it had before.
                    const std::int64_t before = known;
                    known = std::min(size, beyond(known));
                    if (known <= before)
                        throw RelayError(RelayError::Case::truncated);
                    continue;
                }
                got += n;
                at += std::int64_t(n);
            }
            return got;
        },
        output, key, index);
}

QByteArray RelayCrypto::sealMeta(const ShareMeta& meta, const ShareKey& key, QByteArrayView nonce)
{
    const QByteArray json = meta.toJson();
    if (json.size() > RelayFormat::maxMetaSize || nonce.size() != AesGcm::nonceSize)
        throw RelayError(RelayError::Case::badMeta);
    AesGcm cipher(metaKey(key).view());
    return cipher.sealCombined(nonce, json, metaAad());
}

ShareMeta RelayCrypto::openMeta(QByteArrayView sealed, const ShareKey& key, std::span<const std::int64_t> versions)
{
    if (sealed.size() > RelayFormat::maxSealedMetaSize || sealed.size() < AesGcm::nonceSize + AesGcm::tagSize)
        throw RelayError(RelayError::Case::badMeta);
    QByteArray json;
    try {
        AesGcm cipher(metaKey(key).view());
        json = cipher.openCombined(sealed, metaAad());
    } catch (const CryptoError&) {
        throw RelayError(RelayError::Case::badMeta);
    }
    ShareMeta meta;
    try {
        meta = ShareMeta::fromJson(json);
    } catch (const JsonError&) {
        throw RelayError(RelayError::Case::badMeta);
    }
    if (std::ranges::find(versions, meta.v) == versions.end())
        throw RelayError(RelayError::Case::badMeta);
    return meta;
}

ShareMeta RelayCrypto::openMeta(QByteArrayView sealed, const ShareKey& key)
{
    static constexpr std::int64_t accepted[] = {ShareMeta::version};
    return openMeta(sealed, key, accepted);
}

std::int64_t RelayCrypto::sealedSize(std::int64_t plainSize)
{
    const std::int64_t segments = plainSize <= 0 ? 1 : 1 + (plainSize - 1) / RelayFormat::segmentSize;
    return checkedAdd(plainSize, checkedMul(segments, std::int64_t(RelayFormat::tagSize)));
}

std::int64_t RelayCrypto::sealedSize(std::span<const std::int64_t> plainSizes, std::int64_t base)
{
    std::int64_t total = base;
    for (const std::int64_t size : plainSizes)
        total = checkedAdd(total, sealedSize(size));
    return total;
}

QByteArray RelayCrypto::sealData(QByteArrayView plaintext, QByteArrayView objectKey)
{
    AesGcm cipher(objectKey);
    const auto length = std::size_t(plaintext.size());
    const std::int64_t sealedLength = sealedSize(std::int64_t(length));
    QByteArray out(qsizetype(sealedLength), Qt::Uninitialized);
    auto* plain = reinterpret_cast<const std::uint8_t*>(plaintext.data());
    auto* into = reinterpret_cast<std::uint8_t*>(out.data());
    std::size_t at = 0;
    std::uint64_t k = 0;
    do {
        const std::size_t piece = std::min(segment, length - at);
        const bool last = at + piece == length;
        sealSegment(cipher, k++, last, plain + at, piece, into);
        into += piece + tag;
        at += piece;
    } while (at < length);
    return out;
}

} // namespace plivok
