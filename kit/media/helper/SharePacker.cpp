/*
 * Makes a smaller form of a file to be shared and says which form it is, with a digest of the
 * content it stands for. JPEG and PNG go through JPEG XL and are decoded again for comparison
 * before they are accepted; other types that may shrink go through raw deflate. Each route writes
 * its result to a target path, and one wrapper turns every exception or refusal into none and
 * removes that target. The routes may therefore throw or give up halfway without cleaning up the
 * target themselves.
 */
#include "kit/media/helper/SharePacker.h"

#include "base/Base64Url.h"
#include "base/ReadableFile.h"
#include "base/Sha256.h"
#include "kit/media/Bytes.h"
#include "kit/media/MappedFile.h"
#include "kit/media/MediaNames.h"
#include "kit/media/helper/ImageFile.h"
#include "kit/media/helper/JpegFailure.h"
#include "kit/media/helper/PngReader.h"

#include <jpeglib.h>
#include <zlib.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

namespace plivok {

namespace {

// Matched as whole strings against the MIME type, so a type with parameters after it is not found
// here.
constexpr std::array<std::string_view, 17> neverDeflated{
    "application/zip",     "application/gzip",
    "application/x-gzip",  "application/x-7z-compressed",
    "application/vnd.rar", "application/x-rar-compressed",
    "application/x-bzip2", "application/x-xz",
    "application/zstd",    "application/pdf",
    "audio/mpeg",          "audio/mp4",
    "audio/aac",           "audio/flac",
    "audio/ogg",           "audio/opus",
    "audio/x-m4a",
};

// Width × height from the JPEG's frame header, without decoding; none when the header cannot be read.
std::optional<int64_t> jpegPixels(std::span<const uint8_t> bytes)
{
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = failure.quiet();
    // The jump point must be set before the first libjpeg call, since an error comes back here
    // instead of returning. Zeroed `info` lets the destroy call work even when creation failed.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Widened before multiplying: 65,500 × 65,500 is about 4.29 billion, too much for a signed
    // 32-bit product.
    const int64_t pixels = int64_t(info.image_width) * int64_t(info.image_height);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// SHA-256 as unpadded base64url.
QString digestText(Sha256& hash)
{
    const Sha256::Digest digest = hash.finish();
    return Base64Url::encode(std::span<const uint8_t>(digest));
}

// A packed form must save at least about 5 %: for 1000 bytes, 940 is taken and 960 is not.
bool smallEnough(int64_t packed, int64_t size)
{
    return double(packed) <= 0.95 * double(size);
}

std::optional<PackedFile> packJPEG(const std::filesystem::path& file, int64_t size, const std::filesystem::path& target,
                                   const JpegXLThreads& threads)
{
    MappedFile mapped(file);
    // The caller measured `size` earlier; another length now means the file changed in between.
    // The exception ends as none in packedOrNone.
    if (int64_t(mapped.bytes().size()) != size)
        throw std::runtime_error("changed");
    // The pixel bound is checked from the header alone, before the costly encoding.
    const auto pixels = jpegPixels(mapped.bytes());
    if (!pixels || *pixels > SharePacker::maxPixels)
        return std::nullopt;
    const QByteArray jxl = JpegXL::jpegToJXL(mapped.bytes(), 3, threads);
    if (!smallEnough(jxl.size(), size))
        return std::nullopt;
    // The JPEG must come back byte for byte, or the packed form is dropped. Lengths are compared
    // first so that memcmp stays within both buffers.
    const QByteArray back = JpegXL::jxlToJPEG(view(jxl), threads);
    if (size_t(back.size()) != mapped.bytes().size()
        || std::memcmp(back.constData(), mapped.bytes().data(), size_t(back.size())) != 0)
        return std::nullopt;
    writeFile(target, jxl);
    // The digest is of the original JPEG, not of the JPEG XL data written to the target.
    Sha256 hash;
    hash.add(QByteArrayView(mapped.bytes()));
    return PackedFile{target, jxl.size(), u"jxl-jpeg"_s, digestText(hash)};
}

std::optional<PackedFile> packPNG(const std::filesystem::path& file, int64_t size, const std::filesystem::path& target,
                                  const JpegXLThreads& threads)
{
    MappedFile mapped(file);
    if (int64_t(mapped.bytes().size()) != size)
        throw std::runtime_error("changed");
    const auto parts = PngReader::read(mapped.bytes(), SharePacker::maxPixels);
    if (!parts)
        return std::nullopt;
    const QByteArray jxl = JpegXL::samplesToJXL(parts->samples, parts->samples.depth > 8 ? 5 : 2, threads);
    // The layout is a big-endian length and `before`, a length and `after`, then the JPEG XL data
    // up to the end. With 100 and 20 bytes of chunks the picture starts at 4 + 100 + 4 + 20 = 128.
    QByteArray body;
    Bytes::appendU32BE(uint32_t(parts->before.size()), body);
    body.append(parts->before);
    Bytes::appendU32BE(uint32_t(parts->after.size()), body);
    body.append(parts->after);
    body.append(jxl);
    if (!smallEnough(body.size(), size))
        return std::nullopt;
    // Decoding comes after the size check, so a form that saves too little does not pay for it.
    if (JpegXL::jxlToSamples(view(jxl), threads) != parts->samples)
        return std::nullopt;
    writeFile(target, body);
    // Covers the unfiltered samples, neither the PNG's own bytes nor the side chunks: the packed
    // form keeps the pixels but not the original compression.
    Sha256 hash;
    hash.add(parts->samples.bytes);
    return PackedFile{target, body.size(), u"jxl-png"_s, digestText(hash)};
}

/// The file's bytes through a descriptor of its own. Every failed read is thrown, never taken for its end,
/// and so is a failed close.
class FileSource final : public SharePacker::Source {
public:
    // Only a regular file passes, and its reads never wait for a writer.
    explicit FileSource(const std::filesystem::path& file) : file_(ReadableFile::open(file))
    {
        ::posix_fadvise(file_.descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Fills the whole span unless the file ends first, so a short count means the end and zero
    // means nothing is left. Interrupted reads are repeated.
    std::size_t read(std::span<uint8_t> into) override
    {
        std::size_t got = 0;
        while (got < into.size()) {
            const ssize_t n = ::read(file_.descriptor(), into.data() + got, into.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw std::runtime_error("read");
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        return got;
    }
    void rewind() override
    {
        if (::lseek(file_.descriptor(), 0, SEEK_SET) != 0)
            throw std::runtime_error("seek");
    }
    void close()
    {
        // The descriptor is released first so that the member no longer owns it. On Linux an
        // interrupted close has already freed the descriptor, so EINTR is no failure and must not
        // be retried.
        if (::close(file_.release()) != 0 && errno != EINTR)
            throw std::runtime_error("close");
    }

private:
    ReadableFile file_;
};

// Tries the first mebibyte in memory, and compresses the whole source to the target only if that
// part shrinks enough. The source must stand at its start and be able to rewind.
std::optional<PackedFile> packDeflate(SharePacker::Source& in, int64_t size, const std::filesystem::path& target)
{
    if (size < 4096)
        return std::nullopt;
    QByteArray probe(1'048'576, Qt::Uninitialized);
    probe.truncate(qsizetype(in.read({reinterpret_cast<uint8_t*>(probe.data()), size_t(probe.size())})));
    uLongf probeOut = uLongf(probe.size() + 1024);
    QByteArray probed(qsizetype(probeOut), '\0');
    {
        z_stream z{};
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return std::nullopt;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(probe.constData()));
        z.avail_in = uInt(probe.size());
        z.next_out = reinterpret_cast<Bytef*>(probed.data());
        z.avail_out = uInt(probeOut);
        const int status = deflate(&z, Z_FINISH);
        // A single Z_FINISH call ends the stream only if all output fitted. Otherwise the zero
        // makes the check below refuse the file.
        probeOut = status == Z_STREAM_END ? z.total_out : 0;
        deflateEnd(&z);
    }
    // A full probe of 1,048,576 bytes must shrink to 943,718 or fewer.
    if (probeOut == 0 || probe.isEmpty() || double(probeOut) > 0.9 * double(probe.size()))
        return std::nullopt;
    // The probe has consumed the beginning, which the digest and the stream both need.
    in.rewind();
    QFile out(QString::fromStdString(target.string()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;

    z_stream z{};
    // Raw deflate again, with no zlib header or checksum, so a reader must inflate it with
    // negative window bits as well.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    Sha256 hash;
    QByteArray buffer(65536, '\0');
    int64_t written = 0;
    bool writeFailed = false;
    // Runs deflate until it leaves room in the buffer, as a full buffer may mean more output is
    // waiting. Only then is the input used up and `piece` free for the next read. A failed write
    // is noted rather than thrown, so deflateEnd is still reached.
    const auto drain = [&](int flush) {
        int status;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            status = deflate(&z, flush);
            const auto produced = qint64(buffer.size()) - qint64(z.avail_out);
            if (produced > 0) {
                if (out.write(buffer.constData(), produced) != produced)
                    writeFailed = true;
                written += produced;
            }
        } while (z.avail_out == 0 && status != Z_STREAM_END);
        return status;
    };
    // The digest and the stream hold what was read; only a whole file of the measured size is sent so.
    int64_t read = 0;
    QByteArray piece(4'194'304, Qt::Uninitialized);
    try {
        for (;;) {
            const std::size_t got = in.read({reinterpret_cast<uint8_t*>(piece.data()), size_t(piece.size())});
            if (got == 0)
                break;
            read += int64_t(got);
            const QByteArrayView bytes(piece.constData(), qsizetype(got));
            hash.add(bytes);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
            z.avail_in = uInt(got);
            drain(Z_NO_FLUSH);
        }
    } catch (...) {
        // A source that throws must not leak zlib's state; the error itself goes on to
        // packedOrNone.
        deflateEnd(&z);
        throw;
    }
    const int status = drain(Z_FINISH);
    deflateEnd(&z);
    // QFile buffers its writes, so a full disk may show only at this point. The result is judged
    // after flush and close.
    if (!out.flush())
        writeFailed = true;
    out.close();
    if (writeFailed || status != Z_STREAM_END || out.error() != QFileDevice::NoError)
        throw std::runtime_error("write");
    // Catches a source that grew or shrank since it was measured.
    if (read != size)
        throw std::runtime_error("changed");
    // The probe saw just the first mebibyte, so the saving is measured again on the whole.
    if (!smallEnough(written, size))
        return std::nullopt;
    return PackedFile{target, written, u"deflate"_s, digestText(hash)};
}

/// None, and no file at `target`, unless `branch` gave a packed form.
template <typename Branch>
std::optional<PackedFile> packedOrNone(const std::filesystem::path& target, Branch branch)
{
    std::optional<PackedFile> result;
    try {
        result = branch();
    } catch (...) {
        // Every exception ends here as none, so callers cannot tell a failure from a file not
        // worth packing.
        result.reset();
    }
    if (!result) {
        // With an error code, removal does not throw, and a target that was never created is no
        // problem.
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
    }
    return result;
}

} // namespace

std::optional<PackedFile> SharePacker::pack(const std::filesystem::path& file, const QString& type, ItemKind kind,
                                            int64_t size, const std::filesystem::path& folder,
                                            const JpegXLThreads& threads)
{
    const auto target = folder / (u"pack-"_s + MediaNames::uuid()).toStdString();
    return packedOrNone(target, [&]() -> std::optional<PackedFile> {
        if (type == u"image/jpeg"_s)
            return packJPEG(file, size, target, threads);
        if (type == u"image/png"_s)
            return packPNG(file, size, target, threads);
        const QByteArray mime = type.toUtf8();
        const bool refused = std::find(neverDeflated.begin(), neverDeflated.end(),
                                       std::string_view(mime.constData(), size_t(mime.size())))
                             != neverDeflated.end();
        // Pictures other than JPEG and PNG are not deflated either, nor is anything whose kind is
        // video, whatever its type says.
        if (kind == ItemKind::video || type.startsWith(u"image/"_s) || type.startsWith(u"video/"_s) || refused)
            return std::nullopt;
        FileSource source(file);
        auto packed = packDeflate(source, size, target);
        // Closed inside the branch, so that a failed close throws while packedOrNone can still
        // drop the packed file.
        source.close();
        return packed;
    });
}

// Lets a caller deflate a source of its own, without the checks on type. When none is returned,
// whatever stood at `target` has been removed, so the path must not name a file to be kept.
std::optional<PackedFile> SharePacker::deflate(Source& source, int64_t size, const std::filesystem::path& target)
{
    return packedOrNone(target, [&] { return packDeflate(source, size, target); });
}

} // namespace plivok
