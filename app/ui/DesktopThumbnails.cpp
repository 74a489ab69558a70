#include "app/ui/DesktopThumbnails.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <sys/stat.h>

#include <array>
#include <cstring>

namespace plivok {

namespace fs = std::filesystem;

namespace {

// The cache keeps pictures of up to 128 and up to 256 pixels; anything far beyond is no thumbnail.
constexpr int normalEdge = 128;
constexpr quint32 largestEdge = 1024;
constexpr qint64 largestFile = 8 << 20;
constexpr qsizetype largestText = 16 << 10;

// Bytes a path keeps as they are in a file URI, as the desktop's own libraries write it; every other
// byte, a non-ASCII one included, is written as %XX.
bool keptInPath(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
           || (c != 0 && std::strchr("!$&'()*+,-./:=@_~", c) != nullptr);
}

std::optional<QByteArray> inflated(QByteArrayView deflated)
{
    // qUncompress wants the expected length in front; it only sizes the first buffer.
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(quint32(largestText), framed.data());
    framed += deflated;
    auto out = qUncompress(framed);
    if (out.isEmpty() || out.size() > largestText)
        return std::nullopt;
    return out;
}

// A PNG's size and its text entries before the pixels, which is where thumbnailers write theirs. Qt's
// own reader cannot give keys that hold a colon, and the cache's keys all do.
struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    QHash<QByteArray, QByteArray> text;

    static std::optional<PngHeader> read(const QByteArray& bytes)
    {
        static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
        if (!bytes.startsWith(QByteArrayView(signature, 8)))
            return std::nullopt;
        PngHeader out;
        qsizetype at = 8;
        while (at + 12 <= bytes.size()) {
            const auto length = qFromBigEndian<quint32>(bytes.constData() + at);
            const auto type = QByteArrayView(bytes.constData() + at + 4, 4);
            if (length > quint32(bytes.size() - at - 12))
                return std::nullopt;
            const auto body = QByteArrayView(bytes.constData() + at + 8, qsizetype(length));
            at += 12 + qsizetype(length);
            if (type == "IHDR" && length >= 8) {
                out.width = qFromBigEndian<quint32>(body.data());
                out.height = qFromBigEndian<quint32>(body.data() + 4);
            } else if (type == "IDAT" || type == "IEND") {
                return out;
            } else if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
                out.take(type, body);
            }
        }
        return std::nullopt;
    }

private:
    void take(QByteArrayView type, QByteArrayView body)
    {
        const auto end = body.indexOf('\0');
        if (end <= 0)
            return;
        const auto key = body.first(end).toByteArray();
        auto rest = body.sliced(end + 1);
        std::optional<QByteArray> value;
        if (type == "tEXt") {
            value = rest.toByteArray();
        } else if (type == "zTXt") {
            if (!rest.isEmpty() && rest.front() == 0)
                value = inflated(rest.sliced(1));
        } else {
            // Compressed or not, a method, then a language and a translated key, each ending in a zero.
            if (rest.size() < 2)
                return;
            const bool compressed = rest[0] != 0;
            rest = rest.sliced(2);
            for (int skip = 0; skip < 2; ++skip) {
                const auto zero = rest.indexOf('\0');
                if (zero < 0)
                    return;
                rest = rest.sliced(zero + 1);
            }
            value = compressed ? inflated(rest) : std::optional(rest.toByteArray());
        }
        if (value)
            text.insert(key, *value);
    }
};

} // namespace

DesktopThumbnails::DesktopThumbnails(fs::path folder) : folder_(std::move(folder)) {}

QByteArray DesktopThumbnails::uri(const fs::path& file)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray out = "file://";
    for (const unsigned char c : fs::absolute(file).lexically_normal().native()) {
        if (keptInPath(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::optional<QImage> DesktopThumbnails::find(const fs::path& file, int pixels) const
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    const auto address = uri(file);
    const auto modified = QByteArray::number(qint64(info.st_mtime));
    const auto name = QCryptographicHash::hash(address, QCryptographicHash::Md5).toHex().toStdString() + ".png";
    const auto sizes = pixels <= normalEdge ? std::array{"normal", "large"} : std::array{"large", "normal"};
    for (const char* size : sizes) {
        QFile picture(QString::fromStdString((folder_ / size / name).string()));
        if (!picture.open(QIODevice::ReadOnly) || picture.size() > largestFile)
            continue;
        const auto bytes = picture.readAll();
        const auto header = PngHeader::read(bytes);
        if (!header || header->width == 0 || header->height == 0 || header->width > largestEdge
            || header->height > largestEdge)
            continue;
        // A picture of an earlier state of the file, or of another file under the same name, is stale.
        if (header->text.value("Thumb::URI") != address || header->text.value("Thumb::MTime") != modified)
            continue;
        auto image = QImage::fromData(bytes, "PNG");
        if (image.isNull())
            continue;
        if (pixels > 0 && std::max(image.width(), image.height()) > pixels)
            image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    return std::nullopt;
}

} // namespace plivok
