/*
 * Converts between messages and their bytes on the link: a 4-byte big-endian length followed by
 * JSON. Writers encode first and then check the size against the limit; on the way in, a caller
 * passes the prefix to a length function, reads that many bytes and hands them to the matching
 * decoder. No state is kept between calls, and JSON errors leave the decoders as WireError.
 */
#include "kit/link/Wire.h"

namespace plivok::Wire {

// 300 becomes 00 00 01 2C. All four bytes are written, so the array need not be cleared first.
QByteArray lengthPrefix(std::uint32_t value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    bytes[0] = char(value >> 24);
    bytes[1] = char(value >> 16);
    bytes[2] = char(value >> 8);
    bytes[3] = char(value);
    return bytes;
}

std::uint32_t readPrefix(QByteArrayView prefix)
{
    if (prefix.size() != 4)
        throw WireError(WireError::Case::truncated);
    // Goes through uint8_t because char may be signed: 0xFF would otherwise widen to 0xFFFFFFFF
    // and spoil the other bytes.
    const auto byte = [&](int i) { return std::uint32_t(std::uint8_t(prefix[i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

QByteArray header(const ItemHeader& item)
{
    const QByteArray json = Json::encode(item);
    if (json.size() > maxHeader)
        throw WireError(WireError::Case::headerTooLarge, std::uint64_t(json.size()));
    return lengthPrefix(std::uint32_t(json.size())) + json;
}

// The body comes back without a prefix. The caller frames the returned header with header() and
// sends the body right after it.
std::pair<ItemHeader, QByteArray> request(const PlivRequest& request)
{
    QByteArray json = Json::encode(request);
    if (std::uint64_t(json.size()) > maxRequest)
        throw WireError(WireError::Case::requestTooLarge);
    ItemHeader item{QStringLiteral("request"), ItemKind::request, std::uint64_t(json.size()), std::nullopt,
                    std::nullopt};
    // The size was taken above, before the JSON is moved away.
    return {std::move(item), std::move(json)};
}

QByteArray reply(const PlivResponse& response)
{
    const QByteArray json = Json::encode(response);
    if (json.size() > maxReply)
        throw WireError(WireError::Case::requestTooLarge);
    return lengthPrefix(std::uint32_t(json.size())) + json;
}

// Accepts 1 to 16,384. The comparison is made on the unsigned value, before it becomes a signed
// size.
qsizetype headerLength(QByteArrayView prefix)
{
    const auto value = readPrefix(prefix);
    if (value == 0 || value > std::uint32_t(maxHeader))
        throw WireError(WireError::Case::headerTooLarge, value);
    return qsizetype(value);
}

// A length out of range counts as a malformed message here, and the error does not carry the
// value.
qsizetype replyLength(QByteArrayView prefix)
{
    const auto value = readPrefix(prefix);
    if (value == 0 || value > std::uint32_t(maxReply))
        throw WireError(WireError::Case::malformedMessage);
    return qsizetype(value);
}

ItemHeader decodeHeader(QByteArrayView json)
{
    try {
        return Json::decode<ItemHeader>(json);
    } catch (const JsonError&) {
        throw WireError(WireError::Case::malformedHeader);
    }
}

PlivRequest decodeRequest(QByteArrayView json)
{
    try {
        return Json::decode<PlivRequest>(json);
    } catch (const JsonError&) {
        throw WireError(WireError::Case::malformedMessage);
    }
}

PlivResponse decodeReply(QByteArrayView json)
{
    try {
        return Json::decode<PlivResponse>(json);
    } catch (const JsonError&) {
        throw WireError(WireError::Case::malformedMessage);
    }
}

} // namespace plivok::Wire
