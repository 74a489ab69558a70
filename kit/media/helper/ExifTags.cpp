/*
 * Reads image facts out of a TIFF structure, builds a small one from scratch, and patches or
 * judges one in place. `open` checks the header and yields a `Reader`, `chain` walks the main
 * directories with it, and `factsOf` turns each directory into an `ExifFacts`. The `Reader` throws
 * `std::out_of_range` at a read past the end; `factsOfChain`, `setOrientation` and
 * `harmlessMakerNote` catch it, so damaged input ends as an empty result, an untouched buffer or
 * false.
 */
#include "kit/media/helper/ExifTags.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace plivok {

namespace {

// Looked for only in the main directories; the list below only in the Exif directory. A tag
// entered in the wrong list would never be reported.
constexpr uint16_t forbiddenMain[] = {0x010F, 0x0110, 0x0131, 0x013B, 0x013C};
constexpr uint16_t forbiddenExif[] = {0xA434, 0xA433, 0xA431, 0xA435, 0xA430, 0x9286};

// A view of the bytes that owns nothing, so they must outlive it. Offsets inside the structure
// count from `base`, while the positions given to `has`, `u16` and `u32` count from the start of
// the span.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes, size_t base, bool big) : bytes_(bytes), base_(base), big_(big) {}

    [[nodiscard]] size_t size() const { return bytes_.size(); }
    [[nodiscard]] bool has(uint64_t at, uint64_t count) const
    {
        // Subtracting after the first test keeps a huge `at` or `count` from wrapping round, as
        // `at + count` could.
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    [[nodiscard]] uint16_t u16(uint64_t at) const
    {
        if (!has(at, 2))
            throw std::out_of_range("exif");
        return big_ ? uint16_t(bytes_[at] << 8 | bytes_[at + 1]) : uint16_t(bytes_[at + 1] << 8 | bytes_[at]);
    }
    [[nodiscard]] uint32_t u32(uint64_t at) const
    {
        const uint32_t a = u16(at), b = u16(at + 2);
        // `a` is the half stored first, so it is the high one only in big-endian order: 2A 00 00
        // 00 read as little-endian gives a = 0x2A, b = 0 and thus 42.
        return big_ ? (a << 16 | b) : (b << 16 | a);
    }

    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint64_t valueAt; ///< absolute offset of the value
    };

    // Entries of the IFD at `offset` (relative to the base), and the offset of the next IFD.
    std::pair<std::vector<Entry>, uint32_t> ifd(uint32_t offset) const
    {
        // Bytes per value, indexed by the TIFF type number; a type past the table counts as one
        // byte.
        static constexpr uint8_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
        const uint64_t at = base_ + offset;
        const uint16_t count = u16(at);
        std::vector<Entry> entries;
        for (uint16_t i = 0; i < count; ++i) {
            const uint64_t e = at + 2 + uint64_t(i) * 12;
            const uint16_t type = u16(e + 2);
            const uint32_t n = u32(e + 4);
            const uint64_t size = uint64_t(type < 14 ? sizes[type] : 1) * n;
            // A value of up to four bytes sits in the entry itself, a longer one at an offset. Two
            // shorts (2 * 2 = 4) are inline; one rational (8) is not. The place is not checked
            // here, only when the value is read, so an entry with a bad offset does no harm until
            // someone asks for it.
            const uint64_t valueAt = size <= 4 ? e + 8 : base_ + u32(e + 8);
            entries.push_back({u16(e), type, n, valueAt});
        }
        return {entries, u32(at + 2 + uint64_t(count) * 12)};
    }

    [[nodiscard]] uint32_t number(const Entry& entry) const
    {
        // A short fills only the first two of the four value bytes. Read as 32 bits in big-endian
        // order, a 1 would come out as 65536.
        return entry.type == 3 ? u16(entry.valueAt) : u32(entry.valueAt);
    }
    [[nodiscard]] QByteArray raw(const Entry& entry, uint64_t size) const
    {
        // Checked before the copy, so a false count in a damaged file cannot ask for a huge
        // buffer.
        if (!has(entry.valueAt, size))
            throw std::out_of_range("exif");
        return QByteArray(reinterpret_cast<const char*>(bytes_.data() + entry.valueAt), qsizetype(size));
    }
    [[nodiscard]] QByteArray bytesOf(const Entry& entry) const
    {
        const uint64_t unit = entry.type == 3 ? 2 : (entry.type == 4 || entry.type == 9) ? 4 : 1;
        return raw(entry, unit * entry.count);
    }

private:
    std::span<const uint8_t> bytes_;
    size_t base_;
    bool big_;
};

std::optional<Reader> open(std::span<const uint8_t> tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return std::nullopt;
    Reader reader(tiff, 0, big);
    // The size test above covers the whole header, so neither this read nor the later one of the
    // first offset at 4 can throw.
    if (reader.u16(2) != 42)
        return std::nullopt;
    return reader;
}

// High byte first on any machine, which is why `minimal` must open its output with "MM".
void put16(QByteArray& out, uint16_t value)
{
    out.append(char(value >> 8));
    out.append(char(value));
}
void put32(QByteArray& out, uint32_t value)
{
    put16(out, uint16_t(value >> 16));
    put16(out, uint16_t(value));
}

} // namespace

namespace {

/// What one directory of the main chain says, with the Exif directory it points to.
ExifFacts factsOf(const Reader& reader, const std::vector<Reader::Entry>& main)
{
    ExifFacts facts;
    for (const auto& entry : main) {
        switch (entry.tag) {
        case 0x0100:
            facts.width = reader.number(entry);
            break;
        case 0x0101:
            facts.height = reader.number(entry);
            break;
        case 0x0112:
            facts.orientation = int(reader.number(entry));
            break;
        case 0x8825:
            facts.gps = true;
            break;
        case 0x83BB:
        case 0x8649:
            facts.iptc = true;
            break;
        case 0x02BC:
            facts.xmp = reader.bytesOf(entry);
            break;
        case 0x8773:
            facts.icc = reader.bytesOf(entry);
            break;
        default:
            break;
        }
        if (std::ranges::find(forbiddenMain, entry.tag) != std::end(forbiddenMain))
            facts.forbidden.push_back(entry.tag);
    }
    for (const auto& entry : main) {
        if (entry.tag != 0x8769)
            continue;
        for (const auto& inner : reader.ifd(reader.number(entry)).first) {
            if (std::ranges::find(forbiddenExif, inner.tag) != std::end(forbiddenExif))
                facts.forbidden.push_back(inner.tag);
            if (std::ranges::find(ExifTags::dateTags, inner.tag) != std::end(ExifTags::dateTags))
                facts.dates.emplace_back(inner.tag, reader.bytesOf(inner));
            // The count is taken as a number of bytes whatever type the entry claims.
            if (inner.tag == 0x927C)
                facts.makerNote = reader.raw(inner, inner.count);
        }
    }
    return facts;
}

/// The entries of every directory of the main chain, in one walk of it.
std::vector<std::vector<Reader::Entry>> chain(const Reader& reader)
{
    std::vector<std::vector<Reader::Entry>> directories;
    uint32_t offset = reader.u32(4);
    std::set<uint32_t> seen;
    // The directories of a written file lie apart in it; ones made to overlap would be read again and again.
    uint64_t entriesLeft = reader.size() / 12;
    // An offset met before ends the walk without an error, so a chain that loops still yields the
    // directories found up to there.
    while (offset != 0 && seen.insert(offset).second && seen.size() < 10000) {
        auto [entries, next] = reader.ifd(offset);
        if (entries.size() > entriesLeft)
            throw std::out_of_range("exif");
        entriesLeft -= entries.size();
        directories.push_back(std::move(entries));
        offset = next;
    }
    return directories;
}

} // namespace

namespace {

/// The facts of the images of the main chain whose places `wanted` gives (all when it gives none); none
/// when the structure cannot be read or an image asked for is not there.
std::optional<std::vector<ExifFacts>> factsOfChain(std::span<const uint8_t> tiff, std::optional<int> wanted)
{
    try {
        auto reader = open(tiff);
        if (!reader)
            return std::nullopt;
        const auto directories = chain(*reader);
        // A first offset of 0 gives no directories: an index then fails here, while a call without
        // one returns an empty list.
        if (wanted && (*wanted < 0 || size_t(*wanted) >= directories.size()))
            return std::nullopt;
        std::vector<ExifFacts> all;
        for (size_t i = wanted ? size_t(*wanted) : 0; i < (wanted ? size_t(*wanted) + 1 : directories.size()); ++i) {
            all.push_back(factsOf(*reader, directories[i]));
            // The length of the whole chain, even when only one image was asked for.
            all.back().ifdCount = int(directories.size());
        }
        return all;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<ExifFacts> ExifTags::read(std::span<const uint8_t> tiff, int index)
{
    auto one = factsOfChain(tiff, index);
    if (!one)
        return std::nullopt;
    // With an index given, a successful result holds exactly one element.
    return std::move(one->front());
}

std::optional<std::vector<ExifFacts>> ExifTags::readAll(std::span<const uint8_t> tiff)
{
    return factsOfChain(tiff, std::nullopt);
}

QByteArray ExifTags::minimal(std::optional<int> orientation, const std::vector<std::pair<uint16_t, QByteArray>>& dates)
{
    if (!orientation && dates.empty())
        return {};
    QByteArray out("MM\0\x2A\0\0\0\x08", 8);
    const uint16_t mainCount = uint16_t((orientation ? 1 : 0) + (dates.empty() ? 0 : 1));
    // Header, entry count, 12 bytes per entry, next offset: with both entries 8 + 2 + 24 + 4 = 38.
    // The entries below must match `mainCount`, or this offset points astray.
    const uint32_t exifAt = 8 + 2 + mainCount * 12u + 4;
    put16(out, mainCount);
    if (orientation) {
        put16(out, 0x0112);
        put16(out, 3);
        put32(out, 1);
        put16(out, uint16_t(*orientation));
        // Fills the four-byte value field, in which a short stands first.
        put16(out, 0);
    }
    if (!dates.empty()) {
        put16(out, 0x8769);
        put16(out, 4);
        put32(out, 1);
        put32(out, exifAt);
    }
    put32(out, 0);
    if (dates.empty())
        return out;
    auto sorted = dates;
    // TIFF wants the entries of a directory in ascending order of tag.
    std::ranges::sort(sorted, {}, &std::pair<uint16_t, QByteArray>::first);
    // Long values follow the Exif directory: with `exifAt` 38 and one date, 38 + 2 + 12 + 4 = 56.
    // A 20-byte date goes there, and a second would start at 76.
    uint32_t valuesAt = exifAt + 2 + uint32_t(sorted.size()) * 12 + 4;
    QByteArray values;
    put16(out, uint16_t(sorted.size()));
    for (const auto& [tag, value] : sorted) {
        QByteArray text = value;
        if (!text.endsWith('\0'))
            text.append('\0');
        put16(out, tag);
        put16(out, 2);
        put32(out, uint32_t(text.size()));
        if (text.size() <= 4) {
            out.append(text.leftJustified(4, '\0'));
        } else {
            put32(out, valuesAt + uint32_t(values.size()));
            values.append(text);
            // Keeps the next value on an even offset; the pad byte is not in the count written
            // above.
            if (values.size() % 2)
                values.append('\0');
        }
    }
    put32(out, 0);
    out.append(values);
    return out;
}

void ExifTags::setOrientation(QByteArray& tiff, int value)
{
    const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(tiff.constData()), size_t(tiff.size())};
    try {
        auto reader = open(bytes);
        if (!reader)
            return;
        // All reads that can throw are done before the first write, so an unreadable structure
        // stays as it was.
        for (const auto& entry : reader->ifd(reader->u32(4)).first)
            if (entry.tag == 0x0112 && entry.type == 3 && reader->has(entry.valueAt, 2)) {
                const bool big = tiff[0] == 'M';
                // Only the low byte of `value` is stored and the high one is cleared: 6 becomes 00
                // 06 in big-endian order, 06 00 in little-endian.
                tiff[qsizetype(entry.valueAt) + (big ? 0 : 1)] = 0;
                tiff[qsizetype(entry.valueAt) + (big ? 1 : 0)] = char(value);
            }
    } catch (const std::out_of_range&) {
    }
}

bool ExifTags::harmlessMakerNote(std::span<const uint8_t> note)
{
    // "Apple iOS", a NUL, a 2-byte version, then "MM" and an IFD whose offsets count from the note's start.
    if (note.size() < 16 || std::memcmp(note.data(), "Apple iOS\0", 10) != 0 || note[12] != 'M' || note[13] != 'M')
        return false;
    try {
        Reader reader(note, 0, true);
        for (const auto& entry : reader.ifd(14).first)
            if (entry.tag != 1 && entry.tag != 33 && entry.tag != 48)
                return false;
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

} // namespace plivok
