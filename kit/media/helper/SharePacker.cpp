#include "kit/media/helper/SharePacker.h"

#include "base/Base64Url.h"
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

#include <array>
#include <cstdio>
#include <string_view>

using namespace Qt::StringLiterals;

namespace plivok {

namespace {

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
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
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

bool smallEnough(int64_t packed, int64_t size)
{
    return double(packed) <= 0.95 * double(size);
}

std::optional<PackedFile> packJPEG(const std::filesystem::path& file, int64_t size, const std::filesystem::path& target,
                                   const JpegXLThreads& threads)
{
    MappedFile mapped(file);
    const auto pixels = jpegPixels(mapped.bytes());
    if (!pixels || *pixels > SharePacker::maxPixels)
        return std::nullopt;
    const QByteArray jxl = JpegXL::jpegToJXL(mapped.bytes(), 3, threads);
    if (!smallEnough(jxl.size(), size))
        return std::nullopt;
    const QByteArray back = JpegXL::jxlToJPEG(view(jxl), threads);
    if (size_t(back.size()) != mapped.bytes().size()
        || std::memcmp(back.constData(), mapped.bytes().data(), size_t(back.size())) != 0)
        return std::nullopt;
    writeFile(target, jxl);
    Sha256 hash;
    hash.add(QByteArrayView(mapped.bytes()));
    return PackedFile{target, jxl.size(), u"jxl-jpeg"_s, digestText(hash)};
}

std::optional<PackedFile> packPNG(const std::filesystem::path& file, int64_t size, const std::filesystem::path& target,
                                  const JpegXLThreads& threads)
{
    MappedFile mapped(file);
    const auto parts = PngReader::read(mapped.bytes(), SharePacker::maxPixels);
    if (!parts)
        return std::nullopt;
    const QByteArray jxl = JpegXL::samplesToJXL(parts->samples, parts->samples.depth > 8 ? 5 : 2, threads);
    QByteArray body;
    Bytes::appendU32BE(uint32_t(parts->before.size()), body);
    body.append(parts->before);
    Bytes::appendU32BE(uint32_t(parts->after.size()), body);
    body.append(parts->after);
    body.append(jxl);
    if (!smallEnough(body.size(), size))
        return std::nullopt;
    if (JpegXL::jxlToSamples(view(jxl), threads) != parts->samples)
        return std::nullopt;
    writeFile(target, body);
    Sha256 hash;
    hash.add(parts->samples.bytes);
    return PackedFile{target, body.size(), u"jxl-png"_s, digestText(hash)};
}

std::optional<PackedFile> packDeflate(const std::filesystem::path& file, int64_t size,
                                      const std::filesystem::path& target)
{
    if (size < 4096)
        return std::nullopt;
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("open");
    const QByteArray probe = in.read(1'048'576);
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
        probeOut = status == Z_STREAM_END ? z.total_out : 0;
        deflateEnd(&z);
    }
    if (probeOut == 0 || probe.isEmpty() || double(probeOut) > 0.9 * double(probe.size()))
        return std::nullopt;
    if (!in.seek(0))
        throw std::runtime_error("seek");
    QFile out(QString::fromStdString(target.string()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;

    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    Sha256 hash;
    QByteArray buffer(65536, '\0');
    int64_t written = 0;
    bool writeFailed = false;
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
    for (;;) {
        const QByteArray piece = in.read(4'194'304);
        if (piece.isEmpty())
            break;
        hash.add(piece);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
        z.avail_in = uInt(piece.size());
        drain(Z_NO_FLUSH);
    }
    const int status = drain(Z_FINISH);
    deflateEnd(&z);
    if (!out.flush())
        writeFailed = true;
    out.close();
    if (writeFailed || status != Z_STREAM_END)
        throw std::runtime_error("write");
    if (!smallEnough(written, size))
        return std::nullopt;
    return PackedFile{target, written, u"deflate"_s, digestText(hash)};
}

} // namespace

std::optional<PackedFile> SharePacker::pack(const std::filesystem::path& file, const QString& type, ItemKind kind,
                                            int64_t size, const std::filesystem::path& folder,
                                            const JpegXLThreads& threads)
{
    const auto target = folder / (u"pack-"_s + MediaNames::uuid()).toStdString();
    std::optional<PackedFile> result;
    try {
        if (type == u"image/jpeg"_s) {
            result = packJPEG(file, size, target, threads);
        } else if (type == u"image/png"_s) {
            result = packPNG(file, size, target, threads);
        } else {
            const QByteArray mime = type.toUtf8();
            const bool refused = std::find(neverDeflated.begin(), neverDeflated.end(),
                                           std::string_view(mime.constData(), size_t(mime.size())))
                                 != neverDeflated.end();
            if (kind != ItemKind::video && !type.startsWith(u"image/"_s) && !type.startsWith(u"video/"_s) && !refused)
                result = packDeflate(file, size, target);
        }
    } catch (...) {
        result.reset();
    }
    if (!result) {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
    }
    return result;
}

} // namespace plivok
