/*
 * Marks UTF-8 entry names in a finished ZIP archive by setting the language flag in place, without
 * moving a byte. findDirectory() locates the central directory from the end of the file;
 * markUTF8() walks its entries, finds each local header that needs the flag, and writes only after
 * the whole directory has been checked. A structure that does not hold together throws notZip, and
 * a failing system call throws the file case with its errno.
 */
#include "app/send/ZipNames.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace plivok {

const char* ZipNamesError::what() const noexcept
{
    return which_ == Case::notZip ? "not a ZIP archive" : "the archive could not be read or written";
}

namespace {

// ZIP stores numbers with the low byte first, so 0x04034b50 stands in the file as the bytes 50 4b
// 03 04.
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint16_t utf8Flag = 0x0800;
// The end record takes 22 bytes and may be followed by a comment of up to 65,535, so it must begin
// within this many bytes of the end.
constexpr std::uint64_t window = 22 + 65'535;

[[noreturn]] void notZip()
{
    throw ZipNamesError(ZipNamesError::Case::notZip);
}

// Built byte by byte, so neither the machine's byte order nor alignment matters: 34 12 gives
// 0x1234.
std::uint16_t u16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t u32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint64_t u64(const unsigned char* p)
{
    return std::uint64_t(u32(p)) | (std::uint64_t(u32(p + 4)) << 32);
}

class File {
public:
    // Opened for writing from the start, so an archive that cannot be changed fails before any
    // parsing.
    explicit File(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        if (fd_ < 0)
            throw ZipNamesError(ZipNamesError::Case::file, errno);
    }
    ~File() { ::close(fd_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    [[nodiscard]] std::uint64_t size() const
    {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0)
            throw ZipNamesError(ZipNamesError::Case::file, errno);
        return std::uint64_t(end);
    }

    /// Exactly `count` bytes at `at`; fewer mean the archive is not what it claims.
    [[nodiscard]] std::vector<unsigned char> read(std::uint64_t at, std::uint64_t count) const
    {
        // Larger values would turn negative when converted to off_t.
        if (at > std::uint64_t(std::numeric_limits<off_t>::max())
            || count > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            notZip();
        std::vector<unsigned char> bytes(count);
        std::uint64_t done = 0;
        // pread may give fewer bytes than asked or be interrupted by a signal, so it is repeated
        // until all have come.
        while (done < count) {
            const ssize_t got = ::pread(fd_, bytes.data() + done, count - done, off_t(at + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw ZipNamesError(ZipNamesError::Case::file, errno);
            }
            if (got == 0)
                notZip();
            done += std::uint64_t(got);
        }
        return bytes;
    }

    // Overwrites bytes in place, repeating after short or interrupted writes.
    void write(std::uint64_t at, const unsigned char* bytes, std::size_t count) const
    {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t put = ::pwrite(fd_, bytes + done, count - done, off_t(at + done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                throw ZipNamesError(ZipNamesError::Case::file, errno);
            }
            done += std::size_t(put);
        }
    }

private:
    int fd_;
};

bool isUtf8(const unsigned char* bytes, std::size_t count)
{
    // Stateless makes a sequence cut off at the end of the name an error instead of one awaiting
    // more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder(QByteArrayView(reinterpret_cast<const char*>(bytes), qsizetype(count))));
    return !decoder.hasError();
}

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t count = 0;
};

Directory findDirectory(const File& file, std::uint64_t fileSize)
{
    if (fileSize < 22)
        notZip();
    const std::uint64_t length = std::min(fileSize, window);
    const std::uint64_t start = fileSize - length;
    const auto tail = file.read(start, length);
    std::optional<std::uint64_t> at;
    // Searched backwards, so the signature nearest the end wins. For a file of exactly 22 bytes
    // only position 0 is tried.
    for (std::uint64_t i = length - 22 + 1; i-- > 0;) {
        if (u32(&tail[i]) == endSignature) {
            at = i;
            break;
        }
    }
    if (!at)
        notZip();
    const unsigned char* end = &tail[*at];
    Directory found{u32(end + 16), u32(end + 12), u16(end + 10)};
    // A field filled with ones means that the real value is in the ZIP64 record. Its locator is
    // the 20 bytes right before the end record and holds the record's offset at byte 8.
    if (found.count == 0xFFFF || found.size == 0xFFFFFFFF || found.offset == 0xFFFFFFFF) {
        if (*at < 20 || u32(&tail[*at - 20]) != zip64LocatorSignature)
            notZip();
        const std::uint64_t recordAt = u64(&tail[*at - 20 + 8]);
        const auto record = file.read(recordAt, 56);
        if (u32(record.data()) != zip64EndSignature)
            notZip();
        found = {u64(&record[48]), u64(&record[40]), u64(&record[32])};
    }
    // Written as a subtraction because offset + size could overflow; the first test keeps it from
    // going below zero.
    if (found.offset > fileSize || found.size > fileSize - found.offset)
        notZip();
    return found;
}

} // namespace

void ZipNames::markUTF8(const std::filesystem::path& archive)
{
    const File file(archive);
    const std::uint64_t fileSize = file.size();
    const Directory directory = findDirectory(file, fileSize);
    auto central = file.read(directory.offset, directory.size);

    struct Patch {
        std::uint64_t at;
        std::uint16_t flags;
    };
    // Changes to local headers are gathered here, so a broken entry further on throws before
    // anything has been written.
    std::vector<Patch> patches;
    std::uint64_t pos = 0;
    for (std::uint64_t entry = 0; entry < directory.count; ++entry) {
        // pos never passes the end of the directory, since `next` is checked below, so the
        // subtraction cannot wrap.
        if (central.size() - pos < 46 || u32(&central[pos]) != centralSignature)
            notZip();
        unsigned char* header = &central[pos];
        const std::uint64_t nameLength = u16(header + 28);
        const std::uint64_t extraLength = u16(header + 30);
        const std::uint64_t commentLength = u16(header + 32);
        const std::uint64_t next = pos + 46 + nameLength + extraLength + commentLength;
        if (next > central.size())
            notZip();
        const unsigned char* name = header + 46;
        bool high = false;
        for (std::uint64_t i = 0; i < nameLength; ++i)
            high = high || (name[i] & 0x80);
        // Plain ASCII names read the same with or without the flag and are left alone, as are
        // names with high bytes that are not valid UTF-8.
        if (high && isUtf8(name, nameLength)) {
            // Only one bit is added; the entry's other flags stay as they were.
            const std::uint16_t flags = u16(header + 8) | utf8Flag;
            header[8] = std::uint8_t(flags & 0xFF);
            header[9] = std::uint8_t(flags >> 8);

            std::uint64_t local = u32(header + 42);
            if (local == 0xFFFFFFFF) {
                // The ZIP64 field lists only the values that overflowed, in the order uncompressed
                // size, compressed size, offset. With both sizes overflowed the offset is at byte
                // 16 and the field needs at least 24 bytes.
                std::uint64_t skip = 0;
                if (u32(header + 24) == 0xFFFFFFFF)
                    skip += 8;
                if (u32(header + 20) == 0xFFFFFFFF)
                    skip += 8;
                const unsigned char* extra = name + nameLength;
                std::uint64_t at = 0;
                std::optional<std::uint64_t> found;
                while (at < extraLength) {
                    // Each extra field starts with a two-byte tag and a two-byte length, and both
                    // it and its data must fit in what is left.
                    if (extraLength - at < 4)
                        notZip();
                    const std::uint16_t tag = u16(extra + at);
                    const std::uint64_t size = u16(extra + at + 2);
                    if (size > extraLength - at - 4)
                        notZip();
                    if (tag == 0x0001 && size >= skip + 8) {
                        found = u64(extra + at + 4 + skip);
                        break;
                    }
                    at += 4 + size;
                }
                if (!found)
                    notZip();
                local = *found;
            }
            // Eight bytes are enough for the signature and for the flags at byte 6.
            const auto localHeader = file.read(local, 8);
            if (u32(localHeader.data()) != localSignature)
                notZip();
            // Taken from the local header's own flags, which may differ from those in the
            // directory.
            patches.push_back({local, std::uint16_t(u16(&localHeader[6]) | utf8Flag)});
        }
        pos = next;
    }
    // Without a name to mark, the archive is not written to at all.
    if (patches.empty())
        return;
    for (const auto& patch : patches) {
        const unsigned char bytes[2] = {std::uint8_t(patch.flags & 0xFF), std::uint8_t(patch.flags >> 8)};
        file.write(patch.at + 6, bytes, 2);
    }
    // The directory goes back at its old offset with its old size, since only flag bits in it have
    // changed.
    file.write(directory.offset, central.data(), central.size());
}

} // namespace plivok
