/*
 * Pins down the byte layout that HeldWire writes and the limits it checks when reading lengths. A
 * frame is one tag byte, a four-byte big-endian length and the payload; the readers get just the
 * length field, without the tag.
 */
#include "kit/link/HeldWire.h"
#include "kit/link/WireError.h"

#include <gtest/gtest.h>

#include <optional>

using namespace plivok;

namespace {

// Builds the four-byte big-endian length by way of hex: 300 becomes "12c", is padded to "0000012c"
// and gives the bytes 00 00 01 2c.
QByteArray field(std::uint32_t value)
{
    return QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(8, '0'));
}

// Gives the case of the WireError that `read` throws, or nothing if it succeeds.
std::optional<WireError::Case> failure(auto read)
{
    try {
        (void)read();
    } catch (const WireError& error) {
        return error.which();
    }
    return std::nullopt;
}

} // namespace

TEST(HeldWire, FramesAreTagLengthPayload)
{
    EXPECT_EQ(HeldWire::chunkFrame("abc").toHex(), "0100000003616263");
    EXPECT_EQ(HeldWire::chunkFrame(QByteArray(300, 'x')).first(5).toHex(), "010000012c");

    const auto term = CapsuleTerm::make(QStringLiteral("c1"), std::nullopt, true, 0, 2);
    const QByteArray json = R"({"capsule":"c1","sit":true,"index":0,"count":2})";
    EXPECT_EQ(HeldWire::termFrame(term), QByteArray(1, 0x03) + field(std::uint32_t(json.size())) + json);
}

TEST(HeldWire, TermsUpToTheLimitOnly)
{
    // {"capsule":"…","sit":false,"index":0,"count":1} is 46 bytes around the id.
    auto term = CapsuleTerm::make(QString(4096 - 46, 'a'), std::nullopt, false, 0, 1);
    const auto frame = HeldWire::termFrame(term);
    EXPECT_EQ(frame.size(), 5 + 4096);
    EXPECT_EQ(HeldWire::readTermLength(frame.sliced(1, 4)), 4096);

    // One more character makes the JSON 4097 bytes long.
    term.capsule += 'a';
    EXPECT_EQ(failure([&] { return HeldWire::termFrame(term); }), WireError::Case::malformedMessage);
}

TEST(HeldWire, LengthFieldsAreChecked)
{
    using C = WireError::Case;
    // A chunk may take up to 1,048,576 bytes and no more than `limit`; a term has its fixed bound
    // of 4096. That is why 501 with a limit of 500 fails as a chunk and passes as a term. Zero is
    // malformed for both, and a field of three or five bytes counts as truncated.
    const struct {
        QByteArray field;
        std::uint64_t limit;
        std::optional<C> chunk;
        std::optional<C> term;
    } cases[] = {
        {field(1), 10, std::nullopt, std::nullopt},
        {field(0), 10, C::malformedMessage, C::malformedMessage},
        {field(4096), 1 << 30, std::nullopt, std::nullopt},
        {field(4097), 1 << 30, std::nullopt, C::malformedMessage},
        {field(1'048'576), 1 << 30, std::nullopt, C::malformedMessage},
        {field(1'048'577), 1 << 30, C::malformedMessage, C::malformedMessage},
        {field(500), 500, std::nullopt, std::nullopt},
        {field(501), 500, C::malformedMessage, std::nullopt},
        {field(7).first(3), 10, C::truncated, C::truncated},
        {field(7) + "x", 10, C::truncated, C::truncated},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(failure([&] { return HeldWire::readChunkLength(row.field, row.limit); }), row.chunk)
            << row.field.toHex().constData() << " limit " << row.limit;
        EXPECT_EQ(failure([&] { return HeldWire::readTermLength(row.field); }), row.term)
            << row.field.toHex().constData();
    }
}
