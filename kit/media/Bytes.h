#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

namespace plivok {

/// Read-only bytes of a file, counted from 0; usually a MappedFile, never a copy of it.
using ByteView = std::span<const std::uint8_t>;

/// The bytes of a buffer as a view; valid while the buffer lives and is not changed.
ByteView view(const QByteArray& bytes);
ByteView view(std::string_view text);

/// Shared readers of the cleaners. Every read is range checked and fails with CleanError::malformed
/// ("poza plikiem: offset+count z length") instead of leaving the bytes. Offsets are signed 64-bit.
namespace Bytes {

std::int64_t size(ByteView bytes);

void checkRange(ByteView bytes, std::int64_t offset, std::int64_t count);
std::uint16_t readU16BE(ByteView bytes, std::int64_t offset);
std::uint32_t readU32BE(ByteView bytes, std::int64_t offset);
/// The 64 bits as a signed number; the sign is the caller's to judge.
std::int64_t readU64BE(ByteView bytes, std::int64_t offset);
std::uint16_t readU16LE(ByteView bytes, std::int64_t offset);
std::uint32_t readU32LE(ByteView bytes, std::int64_t offset);
std::uint16_t readU16(ByteView bytes, std::int64_t offset, bool bigEndian);
std::uint32_t readU32(ByteView bytes, std::int64_t offset, bool bigEndian);
/// Width 0 reads nothing and gives 0; 2, 4 and 8 read big-endian (8 with the top bit set is "za duża
/// liczba"); any other width is unsupported ("rozmiar pola N").
std::int64_t readUnsignedBE(ByteView bytes, std::int64_t offset, int width);
/// Four bytes as text, invalid UTF-8 replaced by U+FFFD.
QString readFourCC(ByteView bytes, std::int64_t offset);

/// Never throws: false when the pattern does not fit at offset.
bool hasBytes(ByteView bytes, ByteView pattern, std::int64_t offset);
bool hasBytes(ByteView bytes, std::string_view pattern, std::int64_t offset);
bool sameBytes(ByteView pattern, ByteView bytes);

/// CRC-32 of PNG and zlib (reflected, polynomial 0xEDB88320).
std::uint32_t crc32(ByteView bytes);

void appendU16BE(std::uint16_t value, QByteArray& to);
void appendU32BE(std::uint32_t value, QByteArray& to);
void appendU16LE(std::uint16_t value, QByteArray& to);
void appendU32LE(std::uint32_t value, QByteArray& to);
void appendU16(std::uint16_t value, QByteArray& to, bool bigEndian);
void appendU32(std::uint32_t value, QByteArray& to, bool bigEndian);
QByteArray repeatedBytes(std::uint8_t value, std::int64_t count);
/// A copy of a range of bytes as an owned buffer (the range must have been checked).
QByteArray copy(ByteView bytes, std::int64_t offset, std::int64_t count);

/// Sums and products of numbers taken from files; an overflow is "za duża liczba".
std::int64_t add(std::int64_t a, std::int64_t b);
std::int64_t multiply(std::int64_t a, std::int64_t b);

} // namespace Bytes
} // namespace plivok
