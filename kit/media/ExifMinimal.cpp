/*
 * Parses a TIFF-structured block into entries, filters them through fixed tag lists and writes a
 * fresh block from what is left. minimal() reads the first directory, follows its pointer to the
 * Exif directory and hands a maker's note to appleMakerNote(), which filters a nested directory
 * the same way. Entries from readIFD() borrow the source bytes, so the source must stay alive
 * until writeIFD() has copied them. ifdSize() has to agree byte for byte with writeIFD(), because
 * the pointer to the second directory is computed before the first is written.
 */
#include "kit/media/ExifMinimal.h"

#include "kit/media/CleanError.h"

#include <algorithm>

namespace plivok::ExifMinimal {

namespace {

constexpr std::array<int, 14> typeSize{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
constexpr std::uint16_t exifPointer = 34665;
constexpr std::uint16_t makerNote = 37500;
constexpr std::uint16_t ifdType = 13;
// The explicit length keeps the trailing NUL, which a conversion from the plain literal would
// drop.
constexpr std::string_view makerSignature{"Apple iOS\0", 10};

template <std::size_t N>
bool among(std::uint16_t tag, const std::array<std::uint16_t, N>& tags)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Values of up to 4 bytes sit inside their entry and cost nothing here; longer ones are rounded up
// to even, so 5 bytes count as 6.
std::int64_t outOfLine(const std::vector<Entry>& entries)
{
    std::int64_t total = 0;
    for (const auto& entry : entries)
        if (entry.value.size() > 4)
            total += entry.value.size() + (entry.value.size() & 1);
    return total;
}

} // namespace

std::vector<Entry> readIFD(ByteView bytes, std::int64_t offset, std::int64_t base, bool bigEndian)
{
    const auto p = Bytes::add(base, offset);
    const auto n = Bytes::readU16(bytes, p, bigEndian);
    if (n > 999)
        throw CleanError::malformed(QStringLiteral("IFD z %1 wpisami").arg(n));
    std::vector<Entry> entries;
    entries.reserve(n);
    for (int i = 0; i < n; ++i) {
        const auto e = p + 2 + std::int64_t{12} * i;
        const auto tag = Bytes::readU16(bytes, e, bigEndian);
        const auto type = Bytes::readU16(bytes, e + 2, bigEndian);
        const auto count = Bytes::readU32(bytes, e + 4, bigEndian);
        // Has to come before typeSize is indexed, as the table ends at type 13.
        if (type < 1 || type > 13)
            continue;
        // The product is 64-bit, so a 32-bit count times 8 cannot overflow. An oversized entry
        // rejects the whole directory, even if its tag would be dropped later.
        const auto size = std::int64_t(count) * typeSize[type];
        if (size > 0xFFFFFF)
            throw CleanError::malformed(QStringLiteral("wpis %1 za długi").arg(tag));
        // One SHORT (2 bytes) is read from the entry itself at e + 8; one RATIONAL (8 bytes) lies
        // at the offset stored there.
        const auto at = size <= 4 ? e + 8 : Bytes::add(base, Bytes::readU32(bytes, e + 8, bigEndian));
        Bytes::checkRange(bytes, at, size);
        entries.push_back({tag, type, count,
                           QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data() + at), qsizetype(size))});
    }
    return entries;
}

void writeIFD(std::vector<Entry> entries, QByteArray& out, std::int64_t base, bool bigEndian)
{
    // Stable: entries with the same tag keep their order.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // std::sort may reorder equal elements, so the original index breaks ties: tags 282, 274, 282
    // give the order 1, 0, 2.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries[a].tag != entries[b].tag ? entries[a].tag < entries[b].tag : a < b;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const auto i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
    const auto n = std::int64_t(entries.size());
    const auto start = out.size() - base;
    // Values start after the count, the entries and the next-directory field: with 8 bytes already
    // in out, base 0 and two entries, 8 + 2 + 24 + 4 = 38.
    auto dataOffset = start + 2 + 12 * n + 4;
    // Checked before the first append, so out is unchanged on this throw and the 32-bit casts
    // below lose nothing.
    if (n > 0xFFFF || start + ifdSize(n, entries) > 0xFFFFFFFFLL)
        throw CleanError::malformed(QStringLiteral("Exif za duży"));
    Bytes::appendU16(std::uint16_t(n), out, bigEndian);
    QByteArray side;
    for (const auto& entry : entries) {
        Bytes::appendU16(entry.tag, out, bigEndian);
        Bytes::appendU16(entry.type, out, bigEndian);
        Bytes::appendU32(entry.count, out, bigEndian);
        if (entry.value.size() <= 4) {
            out.append(entry.value);
            out.append(QByteArray(4 - entry.value.size(), '\0'));
        } else {
            Bytes::appendU32(std::uint32_t(dataOffset), out, bigEndian);
            side.append(entry.value);
            if (entry.value.size() & 1)
                side.append('\0');
            dataOffset += entry.value.size() + (entry.value.size() & 1);
        }
    }
    // A next-directory offset of zero ends the chain. readIFD() does not follow that field either,
    // so chained directories of the source are dropped.
    Bytes::appendU32(0, out, bigEndian);
    out.append(side);
}

std::int64_t ifdSize(std::int64_t entryCount, const std::vector<Entry>& entries)
{
    return 2 + 12 * entryCount + 4 + outOfLine(entries);
}

std::optional<QByteArray> appleMakerNote(ByteView note)
{
    if (note.size() < 14 || !Bytes::hasBytes(note, makerSignature, 0) || !Bytes::hasBytes(note, "MM", 12))
        return std::nullopt;
    std::vector<Entry> keptEntries;
    // Offsets inside the note count from its own start, so the rewritten note can sit anywhere in
    // the new block.
    for (auto& entry : readIFD(note, 14, 0, true))
        if (among(entry.tag, keptMakerNoteTags))
            keptEntries.push_back(std::move(entry));
    // Tag 1 alone yields nothing, and so does an empty list.
    if (std::none_of(keptEntries.begin(), keptEntries.end(), [](const Entry& entry) { return entry.tag != 1; }))
        return std::nullopt;
    if (outOfLine(keptEntries) > Bytes::size(note))
        throw CleanError::malformed(QStringLiteral("Exif: wartości dłuższe niż blok"));
    QByteArray out(reinterpret_cast<const char*>(note.data()), 14);
    writeIFD(std::move(keptEntries), out, 0, true);
    return out;
}

std::optional<QByteArray> minimal(ByteView tiff)
{
    bool bigEndian = false;
    if (Bytes::hasBytes(tiff, std::string_view("MM\0*", 4), 0))
        bigEndian = true;
    else if (!Bytes::hasBytes(tiff, std::string_view("II*\0", 4), 0))
        throw CleanError::malformed(QStringLiteral("Exif bez nagłówka TIFF"));

    const auto first = readIFD(tiff, Bytes::readU32(tiff, 4, bigEndian), 0, bigEndian);
    std::vector<Entry> primary;
    // An entry of type 13 holds an offset into the source, which would be meaningless in the new
    // block.
    for (const auto& entry : first)
        if (among(entry.tag, keptPrimaryTags) && entry.type != ifdType)
            primary.push_back(entry);

    std::vector<Entry> exif;
    const auto pointer = std::find_if(first.begin(), first.end(), [](const Entry& e) { return e.tag == exifPointer; });
    if (pointer != first.end()) {
        const auto offset = Bytes::readU32(view(pointer->value), 0, bigEndian);
        const auto entries = readIFD(tiff, offset, 0, bigEndian);
        for (const auto& entry : entries)
            if (among(entry.tag, keptExifTags) && entry.type != ifdType)
                exif.push_back(entry);
        const auto note =
            std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.tag == makerNote; });
        if (note != entries.end()) {
            std::optional<QByteArray> reduced;
            try {
                reduced = appleMakerNote(view(note->value));
            } catch (const CleanError&) {
                // a note we cannot read simply does not travel
            }
            if (reduced)
                exif.push_back({makerNote, 7, std::uint32_t(reduced->size()), *reduced});
        }
    }
    if (primary.empty() && exif.empty())
        return std::nullopt;
    // Entries of a sound block own their values; a crafted one can point many at the same bytes.
    if (outOfLine(primary) + outOfLine(exif) > Bytes::size(tiff))
        throw CleanError::malformed(QStringLiteral("Exif: wartości dłuższe niż blok"));

    // The pointer entry is not in primary yet, hence the extra 1; its 4-byte value is stored
    // inline. With one inline entry kept, 2 + 24 + 4 = 30, so the Exif directory starts at 30 + 8
    // = 38.
    const auto size0 = ifdSize(std::int64_t(primary.size()) + (exif.empty() ? 0 : 1), primary);
    if (!exif.empty()) {
        QByteArray value;
        Bytes::appendU32(std::uint32_t(size0 + 8), value, bigEndian);
        primary.push_back({exifPointer, 4, 1, value});
    }
    QByteArray out(bigEndian ? "MM\0*" : "II*\0", 4);
    Bytes::appendU32(8, out, bigEndian);
    writeIFD(std::move(primary), out, 0, bigEndian);
    if (!exif.empty())
        writeIFD(std::move(exif), out, 0, bigEndian);
    return out;
}

std::optional<QByteArray> minimal(ByteView tiff, std::int64_t length)
{
    auto out = minimal(tiff);
    if (!out || out->size() > length)
        return std::nullopt;
    // No directory refers to this padding, so it does not change what the block says.
    out->append(QByteArray(qsizetype(length - out->size()), '\0'));
    return out;
}

} // namespace plivok::ExifMinimal
