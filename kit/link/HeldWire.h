#pragma once

#include "base/Clock.h"
#include "kit/model/CapsuleTerm.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <cstdint>

namespace plivok {

/// What travels on a held throw after its two item headers: the content in chunks (0x01, a 4-byte
/// big-endian length, the bytes), then at most one release, either the single byte 0x02 or 0x03 with a
/// 4-byte length and a capsule term's JSON. The Mac answers with one byte, Wire::ack when it took the item.
/// Pure functions; the readers throw WireError only.
namespace HeldWire {

inline constexpr char chunkTag = 0x01;
inline constexpr char releaseTag = 0x02;
inline constexpr char termTag = 0x03;
/// The largest chunk a reader takes; senders cut smaller ones.
inline constexpr std::uint32_t maxChunk = 1'048'576;
inline constexpr std::uint32_t maxTerm = 4'096;
/// How long a Mac waits for the release once the whole content is in.
inline constexpr Duration holdLimit = std::chrono::seconds{180};

/// The tag, the length and the content; the content must fit a 32-bit length.
[[nodiscard]] QByteArray chunkFrame(QByteArrayView content);
/// WireError::malformedMessage when the term's JSON is over maxTerm; nothing of it is then sent.
[[nodiscard]] QByteArray termFrame(const CapsuleTerm& term);

/// The length after termTag: `truncated` unless 4 bytes, `malformedMessage` for 0 or over maxTerm.
[[nodiscard]] qsizetype readTermLength(QByteArrayView field);
/// The length after chunkTag: `truncated` unless 4 bytes, `malformedMessage` for 0, over maxChunk or over
/// `limit`, the content still owed, so no chunk runs past the size its header announced.
[[nodiscard]] qsizetype readChunkLength(QByteArrayView field, std::uint64_t limit);

} // namespace HeldWire

} // namespace plivok
