/*
 * Reads, compares, copies and appends raw bytes for code that handles binary media files. The
 * readers and copy() pass through checkRange, which throws CleanError before anything outside the
 * view is touched, while hasBytes answers false instead. Offsets and counts are signed 64-bit, so
 * a negative one can be recognised and refused; add() and multiply() let callers compute them
 * without silent overflow. Views do not own their bytes, so the source must outlive them.
 */
#include "kit/media/Bytes.h"

#include "kit/media/CleanError.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace plivok {

// Nothing is copied: changing or destroying the array leaves the view dangling.
ByteView view(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

ByteView view(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

namespace Bytes {

std::int64_t size(ByteView bytes)
{
    return std::int64_t(bytes.size());
}

// Compares by subtraction because offset + count could overflow. With 10 bytes, offset 8 and count
// 4 fail since 8 > 10 - 4; offset 10 with count 0 passes.
void checkRange(ByteView bytes, std::int64_t offset, std::int64_t count)
{
    const auto length = size(bytes);
    if (offset >= 0 && count >= 0 && count <= length && offset <= length - count)
        return;
    throw CleanError::malformed(QStringLiteral("poza plikiem: %1+%2 z %3").arg(offset).arg(count).arg(length));
}

std::uint16_t readU16BE(ByteView bytes, std::int64_t offset)
{
    checkRange(bytes, offset, 2);
    return std::uint16_t(bytes[offset] << 8 | bytes[offset + 1]);
}

std::uint32_t readU32BE(ByteView bytes, std::int64_t offset)
{
    checkRange(bytes, offset, 4);
    const auto* p = bytes.data() + offset;
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would
    // not fit after moving 24 bits.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The result is signed, so a value with its top bit set comes back negative; readUnsignedBE turns
// that into an error.
std::int64_t readU64BE(ByteView bytes, std::int64_t offset)
{
    checkRange(bytes, offset, 8);
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | bytes[offset + i];
    return std::int64_t(value);
}

// The bytes 34 12 give 0x1234.
std::uint16_t readU16LE(ByteView bytes, std::int64_t offset)
{
    checkRange(bytes, offset, 2);
    return std::uint16_t(bytes[offset + 1] << 8 | bytes[offset]);
}

std::uint32_t readU32LE(ByteView bytes, std::int64_t offset)
{
    checkRange(bytes, offset, 4);
    const auto* p = bytes.data() + offset;
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

std::uint16_t readU16(ByteView bytes, std::int64_t offset, bool bigEndian)
{
    return bigEndian ? readU16BE(bytes, offset) : readU16LE(bytes, offset);
}

std::uint32_t readU32(ByteView bytes, std::int64_t offset, bool bigEndian)
{
    return bigEndian ? readU32BE(bytes, offset) : readU32LE(bytes, offset);
}

// For fields whose width is itself read or chosen at run time. Width 0 stands for an absent field
// and gives 0 without checking the offset; widths such as 1 or 3 are refused as unsupported.
std::int64_t readUnsignedBE(ByteView bytes, std::int64_t offset, int width)
{
    switch (width) {
    case 0:
        return 0;
    case 2:
        return readU16BE(bytes, offset);
    case 4:
        return readU32BE(bytes, offset);
    case 8: {
        const auto value = readU64BE(bytes, offset);
        if (value < 0)
            throw CleanError::malformed(QStringLiteral("za duża liczba"));
        return value;
    }
    default:
        throw CleanError::unsupported(QStringLiteral("rozmiar pola %1").arg(width));
    }
}

// Decodes four bytes as UTF-8, so the text may have fewer than four characters. The bytes A9 6E 61
// 6D give U+FFFD followed by "nam", since A9 cannot start a sequence.
QString readFourCC(ByteView bytes, std::int64_t offset)
{
    checkRange(bytes, offset, 4);
    // Each broken sequence becomes one U+FFFD: its lead byte and the continuation bytes that could still
    // have completed it. Qt's own decoder would replace every byte of a cut sequence.
    QString text;
    std::int64_t at = offset;
    const std::int64_t end = offset + 4;
    while (at < end) {
        const std::uint8_t lead = bytes[std::size_t(at++)];
        if (lead < 0x80) {
            text.append(QChar(lead));
            continue;
        }
        // The sequence's length, and the range its second byte must lie in so that it is neither an
        // overlong form, nor a surrogate, nor past U+10FFFF.
        const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
        const std::uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const std::uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F for three
        // and 0x07 for four. With length 0 the value is not used.
        char32_t point = lead & (0xFF >> (length + 1));
        int taken = 1;
        while (length > 0 && taken < length && at < end) {
            const std::uint8_t next = bytes[std::size_t(at)];
            // The byte that does not fit is not consumed and starts the next round. E2 82 41 42
            // therefore gives one U+FFFD, then "AB".
            if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF))
                break;
            point = (point << 6) | (next & 0x3F);
            ++taken;
            ++at;
        }
        // A sequence cut off by the end of the four bytes also falls short of its length and
        // becomes U+FFFD.
        if (length > 0 && taken == length)
            text.append(QString::fromUcs4(&point, 1));
        else
            text.append(QChar(0xFFFD));
    }
    return text;
}

// An offset outside the view is an ordinary "no", so callers can probe short files without
// checking first. An empty pattern matches at any offset from 0 to the size, and memcmp is skipped
// because its pointers could be null.
bool hasBytes(ByteView bytes, ByteView pattern, std::int64_t offset)
{
    const auto count = size(pattern);
    if (offset < 0 || count > size(bytes) || offset > size(bytes) - count)
        return false;
    return count == 0 || std::memcmp(bytes.data() + offset, pattern.data(), std::size_t(count)) == 0;
}

bool hasBytes(ByteView bytes, std::string_view pattern, std::int64_t offset)
{
    return hasBytes(bytes, view(pattern), offset);
}

// hasBytes alone would accept a longer input that merely starts with the pattern.
bool sameBytes(ByteView pattern, ByteView bytes)
{
    return pattern.size() == bytes.size() && hasBytes(bytes, pattern, 0);
}

namespace {

// Built at compile time, so two threads can never race to build it.
// Table k gives the CRC of a byte followed by k zero bytes, so that eight bytes are taken at a time.
constexpr std::array<std::array<std::uint32_t, 256>, 8> crcTables = [] {
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        auto c = i;
        // Takes the byte through eight steps of the bit-reversed polynomial, lowest bit first.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][i] = c;
    }
    // Each table carries the previous one a zero byte further, so table 0 must be complete first.
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}();

} // namespace

// The common CRC-32 of ZIP and PNG: "123456789" gives 0xCBF43926, and empty input gives 0.
std::uint32_t crc32(ByteView bytes)
{
    const auto& t = crcTables;
    std::uint32_t c = 0xFFFFFFFFu;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        // The word is put together byte by byte, so the result depends on neither the machine's
        // byte order nor alignment. The running CRC affects just these first four bytes.
        const auto low = c
                         ^ (std::uint32_t(bytes[i]) | std::uint32_t(bytes[i + 1]) << 8
                            | std::uint32_t(bytes[i + 2]) << 16 | std::uint32_t(bytes[i + 3]) << 24);
        // The first byte has seven more after it in the block and uses table 7; the last has none
        // and uses table 0.
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][bytes[i + 4]]
            ^ t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]];
    }
    // The up to seven bytes left over go one at a time.
    for (; i < bytes.size(); ++i)
        c = t[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendU16BE(std::uint16_t value, QByteArray& to)
{
    to.append(char(value >> 8)).append(char(value));
}

void appendU32BE(std::uint32_t value, QByteArray& to)
{
    to.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

void appendU16LE(std::uint16_t value, QByteArray& to)
{
    to.append(char(value)).append(char(value >> 8));
}

void appendU32LE(std::uint32_t value, QByteArray& to)
{
    to.append(char(value)).append(char(value >> 8)).append(char(value >> 16)).append(char(value >> 24));
}

void appendU16(std::uint16_t value, QByteArray& to, bool bigEndian)
{
    bigEndian ? appendU16BE(value, to) : appendU16LE(value, to);
}

void appendU32(std::uint32_t value, QByteArray& to, bool bigEndian)
{
    bigEndian ? appendU32BE(value, to) : appendU32LE(value, to);
}

// A negative count gives an empty array.
QByteArray repeatedBytes(std::uint8_t value, std::int64_t count)
{
    return QByteArray(qsizetype(std::max<std::int64_t>(count, 0)), char(value));
}

// Makes an array that owns its bytes and so may outlive the view.
QByteArray copy(ByteView bytes, std::int64_t offset, std::int64_t count)
{
    checkRange(bytes, offset, count);
    return QByteArray(reinterpret_cast<const char*>(bytes.data() + offset), qsizetype(count));
}

// The builtin reports overflow instead of wrapping: the largest 64-bit value plus 1 throws.
std::int64_t add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw CleanError::malformed(QStringLiteral("za duża liczba"));
    return sum;
}

std::int64_t multiply(std::int64_t a, std::int64_t b)
{
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        throw CleanError::malformed(QStringLiteral("za duża liczba"));
    return product;
}

} // namespace Bytes
} // namespace plivok
