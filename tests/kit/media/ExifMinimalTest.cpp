/*
 * Builds small TIFF blocks in memory and checks which entries survive reduction to what is needed
 * to show the picture. One helper lays out a directory in either byte order; results are compared
 * as bytes or parsed again with the reader from the same class. Three outcomes are told apart: a
 * smaller block, nothing worth keeping, and an error for input that is not a sound TIFF.
 */
#include "kit/media/ExifMinimal.h"
#include "kit/media/CleanError.h"

#include <gtest/gtest.h>

using namespace plivok;

namespace {

// The count is written as given and not checked against the value, so a test can declare far more
// data than it supplies.
struct Field {
    quint16 tag, type;
    quint32 count;
    QByteArray value; // inline when at most 4 bytes, else placed after the directory
};

// A one-directory TIFF block in either byte order, values out of line placed after it.
QByteArray tiff(const std::vector<Field>& fields, bool bigEndian = true)
{
    QByteArray out(bigEndian ? "MM\0*" : "II*\0", 4);
    Bytes::appendU32(8, out, bigEndian);
    Bytes::appendU16(quint16(fields.size()), out, bigEndian);
    QByteArray side;
    // Header, entry count, 12 bytes per entry and the next-directory offset: four fields put the
    // first outside value at 8 + 2 + 48 + 4 = 62.
    const auto dataStart = 8 + 2 + 12 * fields.size() + 4;
    for (const auto& field : fields) {
        Bytes::appendU16(field.tag, out, bigEndian);
        Bytes::appendU16(field.type, out, bigEndian);
        Bytes::appendU32(field.count, out, bigEndian);
        // The value slot is four bytes wide; shorter values are padded with zeros at the end in
        // both byte orders.
        if (field.value.size() <= 4) {
            out += field.value + QByteArray(4 - field.value.size(), '\0');
        } else {
            // The offset counts from the start of the block, and side.size() is what earlier long
            // values already take up.
            Bytes::appendU32(quint32(dataStart + side.size()), out, bigEndian);
            side += field.value;
        }
    }
    Bytes::appendU32(0, out, bigEndian);
    return out + side;
}

QByteArray be16(quint16 v)
{
    QByteArray b;
    Bytes::appendU16BE(v, b);
    return b;
}

} // namespace

TEST(ExifMinimal, KeepsOnlyWhatDescribesThePicture)
{
    const auto camera = tiff({{271, 2, 4, "Can"},
                              {272, 2, 6, QByteArray("Phone\0", 6)},
                              {274, 3, 1, be16(6)},
                              {34853, 4, 1, QByteArray("\0\0\0\x08", 4)}});
    // Header, first directory at 8, one entry (Orientation, SHORT, 1, 6), no next directory: TIFF 6.0 layout.
    const QByteArray orientationOnly("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    EXPECT_EQ(ExifMinimal::minimal(view(camera)), orientationOnly);
    // Only make and model are present, so nothing is left and the result is empty, not a block
    // without entries.
    EXPECT_EQ(ExifMinimal::minimal(view(tiff({{271, 2, 4, "Can"}, {272, 2, 2, "P"}}))), std::nullopt);

    const auto little =
        ExifMinimal::minimal(view(tiff({{296, 3, 1, "\x02"}, {274, 3, 1, "\x03"}, {0x9999, 14, 1, "x"}}, false)));
    ASSERT_TRUE(little);
    const auto entries = ExifMinimal::readIFD(view(*little), 8, 0, false);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(little->startsWith("II*"));
    EXPECT_EQ(entries[0].tag, 274) << "ascending tags, whatever the source's order";
    EXPECT_EQ(entries[1].tag, 296);
    // The second argument is the room available. The block needs 26 bytes, so 25 yields nothing,
    // while 30 pads it with four zeros to fill the space exactly.
    EXPECT_EQ(ExifMinimal::minimal(view(camera), 25), std::nullopt) << "does not fit";
    EXPECT_EQ(ExifMinimal::minimal(view(camera), 30), orientationOnly + QByteArray(4, '\0'));
}

TEST(ExifMinimal, PhoneMakerNoteKeepsItsPictureTags)
{
    const auto note = [](const std::vector<quint16>& tags) {
        // The header is 14 bytes and ends with the byte order; the directory follows at once,
        // which is why it is read back from offset 14.
        QByteArray out("Apple iOS\0\0\x01MM", 14);
        out += be16(quint16(tags.size()));
        for (const auto tag : tags)
            out += be16(tag) + be16(3) + QByteArray("\0\0\0\x01\0\x07\0\0", 8);
        return out + QByteArray(4, '\0');
    };
    const auto reduced = ExifMinimal::appleMakerNote(view(note({1, 2, 33})));
    ASSERT_TRUE(reduced);
    const auto kept = ExifMinimal::readIFD(view(*reduced), 14, 0, true);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].tag, 1);
    EXPECT_EQ(kept[1].tag, 33);
    // Tag 1 was kept above beside tag 33, but alone it does not justify keeping a note.
    EXPECT_EQ(ExifMinimal::appleMakerNote(view(note({1, 5}))), std::nullopt);
    EXPECT_EQ(ExifMinimal::appleMakerNote(view(QByteArray("Nikon\0\x02\x10\0\0MM\0*", 14))), std::nullopt);
}

TEST(ExifMinimal, RefusesBlocksThatAreNotTIFF)
{
    // The fourth block announces 0x03E8 = 1000 entries and then ends. The last declares 3,000,000
    // values of type 5, eight bytes each, so 24 million bytes for one entry.
    const std::pair<QByteArray, const char*> cases[] = {
        {"Exif", "Exif bez nagłówka TIFF"},
        {QByteArray("MMxy\0\0\0\x08", 8), "Exif bez nagłówka TIFF"},
        {"MM", "Exif bez nagłówka TIFF"},
        {QByteArray("MM\0*\0\0\0\x08\x03\xE8", 10), "IFD z 1000 wpisami"},
        {tiff({{282, 5, 3000000, "x"}}), "wpis 282 za długi"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            ExifMinimal::minimal(view(bytes));
            ADD_FAILURE() << message;
        } catch (const CleanError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(message));
        }
    }
}
