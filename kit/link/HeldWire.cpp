/*
 * Builds and checks the length-prefixed frames of a held throw, so that a reader can size its
 * buffer from a length that has already passed its bounds.
 */
#include "kit/link/HeldWire.h"

#include "kit/link/Wire.h"
#include "kit/link/WireError.h"

namespace plivok::HeldWire {

QByteArray chunkFrame(QByteArrayView content)
{
    QByteArray frame;
    // Five bytes are the tag and the length: 3 bytes of content give a frame of 8.
    frame.reserve(5 + content.size());
    frame.append(chunkTag).append(Wire::lengthPrefix(std::uint32_t(content.size()))).append(content);
    return frame;
}

QByteArray termFrame(const CapsuleTerm& term)
{
    const QByteArray json = Json::encode(term);
    if (std::uint64_t(json.size()) > maxTerm)
        throw WireError(WireError::Case::malformedMessage);
    return QByteArray(1, termTag) + Wire::lengthPrefix(std::uint32_t(json.size())) + json;
}

qsizetype readTermLength(QByteArrayView field)
{
    const auto value = Wire::readPrefix(field);
    if (value == 0 || value > maxTerm)
        throw WireError(WireError::Case::malformedMessage);
    return qsizetype(value);
}

// The caller passes what is still owed: with `limit` 10, a length of 11 is refused although it is
// far below maxChunk.
qsizetype readChunkLength(QByteArrayView field, std::uint64_t limit)
{
    const auto value = Wire::readPrefix(field);
    if (value == 0 || value > maxChunk || value > limit)
        throw WireError(WireError::Case::malformedMessage);
    return qsizetype(value);
}

} // namespace plivok::HeldWire
