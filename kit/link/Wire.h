#pragma once

#include "kit/link/PlivRequest.h"
#include "kit/link/PlivResponse.h"
#include "kit/link/WireError.h"
#include "kit/model/ItemHeader.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <utility>

namespace plivok {

/// The framing of the local link. Phone to Mac: items, each a 4-byte big-endian header length, the
/// JSON header and exactly `size` body bytes. Mac to phone: the byte `ack` for every item taken, and one
/// framed reply after each request. Every limit is checked before the bytes it governs are read or
/// sent. Pure functions; the readers and decoders throw WireError only.
namespace Wire {

inline constexpr qsizetype maxHeader = 16'384;
inline constexpr std::uint64_t maxText = 4'194'304;
inline constexpr char ack = 0x06;
inline constexpr std::uint64_t maxRequest = 262'144;
inline constexpr qsizetype maxReply = 4'194'304;

/// The length prefix and the header's JSON.
[[nodiscard]] QByteArray header(const ItemHeader& header);
/// The header and the body of a request item.
[[nodiscard]] std::pair<ItemHeader, QByteArray> request(const PlivRequest& request);
/// The length prefix and the reply's JSON.
[[nodiscard]] QByteArray reply(const PlivResponse& response);

[[nodiscard]] qsizetype headerLength(QByteArrayView prefix);
[[nodiscard]] qsizetype replyLength(QByteArrayView prefix);

[[nodiscard]] ItemHeader decodeHeader(QByteArrayView json);
[[nodiscard]] PlivRequest decodeRequest(QByteArrayView json);
[[nodiscard]] PlivResponse decodeReply(QByteArrayView json);

/// `value` as 4 big-endian bytes.
[[nodiscard]] QByteArray lengthPrefix(std::uint32_t value);
/// 4 big-endian bytes as a number; WireError::truncated unless exactly 4 are given.
[[nodiscard]] std::uint32_t readPrefix(QByteArrayView prefix);

} // namespace Wire

} // namespace plivok
