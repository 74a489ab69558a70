/*
 * Cleans a HEIF picture by overwriting bytes in place, so every offset stored in the file stays
 * right. The flow in clean runs from the box tree to the item list (iinf) and the item positions
 * (iloc), then to patches that blank foreign boxes and rewrite Exif and XMP items at their old
 * length. Box walking comes in two forms: boxes throws at the first bad box, while walkable keeps
 * what came before it, which lets itemCount work on damaged files.
 */
#include "kit/media/CleanHEIF.h"

#include "kit/media/CleanError.h"
#include "kit/media/CleanMovie.h"
#include "kit/media/ExifMinimal.h"
#include "kit/media/XMPFilter.h"

#include <algorithm>
#include <map>
#include <set>

namespace plivok::CleanHEIF {

namespace {

// Appends each box as soon as it is read, so a caller that catches the error still has the boxes
// before the bad one. Fewer than 8 bytes left at the end of the parent are ignored, as no box
// header fits there.
void walk(ByteView data, std::int64_t from, std::int64_t to, std::vector<Box>& list)
{
    auto p = from;
    while (p <= to - 8) {
        std::int64_t size = Bytes::readU32BE(data, p);
        auto type = Bytes::readFourCC(data, p + 4);
        std::int64_t header = 8;
        bool tooSmall = false;
        // Size 0 means the box runs to the end of its parent, so it is also the last one found.
        if (size == 0) {
            size = to - p;
        } else if (size == 1) {
            size = Bytes::readU64BE(data, p + 8);
            if (size < 0)
                throw CleanError::malformed(QStringLiteral("za duża liczba"));
            header = 16;
            tooSmall = size < 16;
        } else {
            tooSmall = size < 8;
        }
        // A size below the header length would put the payload past the box's end, and a tiny one
        // would barely move the walk. Comparing with to - p avoids a sum that could overflow.
        if (tooSmall || size > to - p)
            throw CleanError::malformed(QStringLiteral("pudełko %1 poza rodzicem").arg(type));
        list.push_back({std::move(type), p, header, p + size});
        p += size;
    }
}

/// The boxes of one level up to the first that cannot be walked.
std::vector<Box> walkable(ByteView data, std::int64_t from, std::int64_t to)
{
    std::vector<Box> list;
    try {
        walk(data, from, to, list);
    } catch (const CleanError&) {
    }
    return list;
}

} // namespace

std::vector<Box> boxes(ByteView data, std::int64_t from, std::int64_t to)
{
    std::vector<Box> list;
    walk(data, from, to, list);
    return list;
}

// Turns a box into free space of the same size. The size field is left alone so that the boxes
// after it are still found: for start 100, header 16 and end 180, "free" goes to 104..107, the
// 64-bit size at 108 stays, and the 64 bytes from 116 become zero.
std::vector<CleanOutput::Patch> freePatches(std::int64_t start, std::int64_t header, std::int64_t end)
{
    return {CleanOutput::Patch::with(start + 4, QByteArray("free")),
            CleanOutput::Patch::zeroed(start + header, end - start - header)};
}

// The pointer leads into the list, so the list must outlive it and must not change meanwhile; null
// when no box has the type.
const Box* first(const std::vector<Box>& list, QStringView type)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const Box& box) { return box.type == type; });
    return found == list.end() ? nullptr : &*found;
}

// The types free and skip count as kept here, but clean singles them out and still blanks their
// contents.
bool keptTopLevel(QStringView type)
{
    static constexpr QStringView kept[] = {u"ftyp", u"meta", u"moov", u"mdat", u"free", u"skip", u"wide"};
    return std::ranges::find(kept, type) != std::end(kept);
}

bool looksLikeHEIF(ByteView data)
{
    try {
        const auto top = boxes(data, 0, Bytes::size(data));
        return !top.empty() && top[0].type == u"ftyp" && first(top, u"meta");
    } catch (const CleanError&) {
        return false;
    }
}

std::int64_t itemCount(ByteView data)
{
    const auto top = walkable(data, 0, Bytes::size(data));
    const Box* meta = first(top, u"meta");
    if (!meta)
        return 0;
    // The 4 skips the version and flags that open a meta box, before its children.
    const auto children = walkable(data, meta->payload() + 4, meta->end);
    const Box* iinf = first(children, u"iinf");
    if (!iinf)
        return 0;
    // Its version, flags and count, of 16 bits in the first version and 32 after it.
    const auto payload = iinf->payload();
    // An empty payload makes this false, and the length test below then returns 0 before anything
    // is read.
    const bool narrow = payload < iinf->end && data[payload] == 0;
    if (iinf->end - payload < (narrow ? 6 : 8))
        return 0;
    const std::int64_t declared = narrow ? Bytes::readU16BE(data, payload + 4) : Bytes::readU32BE(data, payload + 4);
    const auto listed = std::ranges::count_if(walkable(data, payload + (narrow ? 6 : 8), iinf->end),
                                              [](const Box& box) { return box.type == u"infe"; });
    // Takes the larger number, so a count field that disagrees with the list cannot lower the
    // result: 1 declared and 3 listed gives 3.
    return std::max<std::int64_t>(declared, listed);
}

// Gives the text and the offset just past its zero byte: "ab" at 10 ends at 12, so the next string
// starts at 13. Text without a terminator runs to end, and the next string is then empty.
std::pair<QString, std::int64_t> cString(ByteView data, std::int64_t at, std::int64_t end)
{
    if (at >= end)
        return {QString(), end};
    auto p = at;
    while (p < end) {
        Bytes::checkRange(data, p, 1);
        if (data[p] == 0)
            break;
        ++p;
    }
    const auto text =
        p > at ? QString::fromUtf8(reinterpret_cast<const char*>(data.data() + at), qsizetype(p - at)) : QString();
    return {text, std::min(p + 1, end)};
}

std::vector<Item> items(ByteView data, const Box& iinf, bool everyVersion)
{
    Bytes::checkRange(data, iinf.payload(), 1);
    const auto version = data[iinf.payload()];
    std::vector<Item> list;
    // The entries follow 4 bytes of version and flags and an item count, which is 2 bytes wide in
    // version 0 and 4 in later ones.
    for (const auto& infe : boxes(data, iinf.payload() + 4 + (version == 0 ? 2 : 4), iinf.end)) {
        if (infe.type != u"infe")
            continue;
        const auto payload = infe.payload();
        Bytes::checkRange(data, payload, 1);
        const auto infeVersion = data[payload];
        if (infeVersion < 2 && !everyVersion)
            continue;
        Item item;
        std::int64_t name = 0;
        // Versions 0 and 1 have no item type field, only a content type after the name. Calling
        // them "mime" sends them through the content type check that finds XMP in clean.
        if (infeVersion < 2) {
            item.id = Bytes::readU16BE(data, payload + 4);
            item.type = QStringLiteral("mime");
            name = payload + 8;
        } else if (infeVersion == 2) {
            item.id = Bytes::readU16BE(data, payload + 4);
            item.type = Bytes::readFourCC(data, payload + 8);
            name = payload + 12;
        } else {
            // Version 3 widens the id from 2 bytes to 4, which moves the type and the name 2 bytes
            // further on.
            item.id = Bytes::readU32BE(data, payload + 4);
            item.type = Bytes::readFourCC(data, payload + 10);
            name = payload + 14;
        }
        const auto afterName = cString(data, name, infe.end).second;
        if (item.type == u"mime")
            item.contentType = cString(data, afterName, infe.end).first;
        list.push_back(std::move(item));
    }
    return list;
}

std::vector<Entry> entries(ByteView data, const Box& iloc, const Box* idat)
{
    const auto payload = iloc.payload();
    Bytes::checkRange(data, payload, 6);
    const int version = data[payload];
    // Each half byte is a field width in bytes: 0x44 followed by 0x00 means offsets and lengths of
    // 4 bytes, with no base offset and no index.
    const int offsetSize = data[payload + 4] >> 4;
    const int lengthSize = data[payload + 4] & 15;
    const int baseSize = data[payload + 5] >> 4;
    const int indexSize = (version == 1 || version == 2) ? data[payload + 5] & 15 : 0;
    const bool narrow = version < 2;
    auto p = payload + 6;
    const std::int64_t count = narrow ? Bytes::readU16BE(data, p) : Bytes::readU32BE(data, p);
    p += narrow ? 2 : 4;
    const auto fileSize = Bytes::size(data);
    std::vector<Entry> list;
    // Each pass reads at least 6 bytes with range checks, so a false count ends in an error at the
    // end of the data.
    for (std::int64_t i = 0; i < count; ++i) {
        Entry entry;
        entry.id = narrow ? Bytes::readU16BE(data, p) : Bytes::readU32BE(data, p);
        p += narrow ? 2 : 4;
        int method = 0;
        // The low 4 bits say what offsets are relative to: 0 the file, 1 the payload of idat. Any
        // other value, or 1 without an idat box, leaves an entry with extents unplaced.
        if (version == 1 || version == 2) {
            method = Bytes::readU16BE(data, p) & 15;
            p += 2;
        }
        p += 2; // data reference index
        const auto base = Bytes::readUnsignedBE(data, p, baseSize);
        p += baseSize;
        const std::int64_t extents = Bytes::readU16BE(data, p);
        p += 2;
        if (lengthSize == 0 && extents > 0) {
            // Every extent is of length 0 and so unplaced; skip them without walking each.
            Bytes::readUnsignedBE(data, p + indexSize, offsetSize);
            // The read above discards its value; it is there to refuse an unsupported offset width
            // before p is advanced by it.
            p = Bytes::add(p, Bytes::multiply(extents, indexSize + offsetSize));
            entry.placed = false;
        }
        for (std::int64_t e = 0; entry.placed && e < extents; ++e) {
            p += indexSize;
            const auto offset = Bytes::readUnsignedBE(data, p, offsetSize);
            p += offsetSize;
            const auto length = Bytes::readUnsignedBE(data, p, lengthSize);
            p += lengthSize;
            std::int64_t start = 0;
            if (method == 0)
                start = Bytes::add(base, offset);
            else if (method == 1 && idat)
                start = Bytes::add(Bytes::add(idat->payload(), base), offset);
            else
                entry.placed = false;
            // The length is compared with fileSize first, so the subtraction cannot go negative,
            // and start + length is only formed once it is known to fit.
            if (!entry.placed || length <= 0 || start < 0 || length > fileSize || start > fileSize - length) {
                entry.placed = false;
                // The remaining extents still occupy their bytes.
                p = Bytes::add(p, Bytes::multiply(extents - e - 1, indexSize + offsetSize + lengthSize));
                break;
            }
            entry.extents.emplace_back(start, start + length);
        }
        // One bad extent voids the whole entry, so the extents of a placed entry all lie inside
        // the file. An entry that lists none stays placed but empty, which clean tests for
        // separately.
        if (!entry.placed)
            entry.extents.clear();
        list.push_back(std::move(entry));
    }
    return list;
}

// Holds one position per id: a later entry replaces an earlier one, and a later unplaced entry
// removes it. Since clean needs every duplicate, it uses entries directly.
Locations locations(ByteView data, const Box& iloc, const Box* idat)
{
    Locations result;
    for (auto& entry : entries(data, iloc, idat)) {
        if (entry.placed)
            result[entry.id] = std::move(entry.extents);
        else
            result.erase(entry.id);
    }
    return result;
}

// Merges extents that overlap or touch: 10..20, 15..30, 30..40 and 50..60 become 10..40 and
// 50..60. This leaves the ends in ascending order too, which the binary search in overlaps depends
// on.
std::vector<Extent> joined(std::vector<Extent> extents)
{
    std::ranges::sort(extents);
    std::vector<Extent> result;
    for (const auto& extent : extents) {
        if (!result.empty() && extent.first <= result.back().second)
            result.back().second = std::max(result.back().second, extent.second);
        else
            result.push_back(extent);
    }
    return result;
}

bool overlaps(const std::vector<Extent>& joined, std::int64_t lower, std::int64_t upper)
{
    // The joined extents are apart and in order, so the first that ends after lower is the only candidate.
    const auto found =
        std::ranges::upper_bound(joined, lower, std::less<>(), [](const Extent& extent) { return extent.second; });
    // Upper bounds are exclusive: 20..30 does not overlap 10..20 or 30..40, as the first extent
    // ending after 20 starts at 30.
    return lower < upper && found != joined.end() && found->first < upper;
}

QByteArray cleanExifItem(ByteView item)
{
    // The first 4 bytes give the distance from their own end to the TIFF header: a value of 6 puts
    // it at offset 10.
    const std::int64_t tiffStart = std::int64_t(Bytes::readU32BE(item, 0)) + 4;
    const auto length = Bytes::size(item);
    if (tiffStart > length)
        throw CleanError::malformed(QStringLiteral("Exif w HEIF poza elementem"));
    const auto tiffLength = length - tiffStart;
    auto replacement = ExifMinimal::minimal(item.subspan(tiffStart), tiffLength);
    QByteArray out(reinterpret_cast<const char*>(item.data()), qsizetype(tiffStart));
    // Without a minimal version the TIFF part becomes zeros of the same length, since the item
    // cannot shrink in place.
    out.append(replacement ? *replacement : QByteArray(qsizetype(tiffLength), '\0'));
    return out;
}

CleanOutput clean(ByteView data)
{
    const auto size = Bytes::size(data);
    const auto top = boxes(data, 0, size);
    const auto* meta = first(top, u"meta");
    if (top.empty() || top[0].type != u"ftyp" || !meta)
        throw CleanError::unsupported(QStringLiteral("HEIF bez meta"));
    const auto children = boxes(data, meta->payload() + 4, meta->end);
    const auto* iinf = first(children, u"iinf");
    const auto* iloc = first(children, u"iloc");
    if (!iinf || !iloc)
        throw CleanError::unsupported(QStringLiteral("HEIF bez iinf albo iloc"));
    // Entries of the oldest forms name their content type too, and an item may be placed by more than one
    // entry: a reader may take any of them, so every one is cleaned.
    const auto list = items(data, *iinf, true);
    const auto placed = entries(data, *iloc, first(children, u"idat"));
    // A top-level box that is not the picture's own structure is a maker's: a motion photo's video with
    // its position (mpvd), capture times and network codes (sefd), private uuid boxes. None of it goes, nor
    // what lies in free space; only an item's own bytes are never blanked.
    std::vector<CleanOutput::Patch> patches;
    std::vector<Extent> everyExtent;
    for (const auto& entry : placed)
        everyExtent.insert(everyExtent.end(), entry.extents.begin(), entry.extents.end());
    // Gathers the extents of every placed item, not just metadata, because blanking a box must not
    // destroy picture data stored in it.
    const auto itemBytes = joined(std::move(everyExtent));
    const auto holdsAnItem = [&itemBytes](const Box& box) { return overlaps(itemBytes, box.start, box.end); };
    for (const auto& box : top) {
        if (keptTopLevel(box.type) && box.type != u"free" && box.type != u"skip")
            continue;
        // Free space that holds item bytes is left as it is. A foreign box that holds them can be
        // neither blanked nor kept, so the file is refused.
        if (holdsAnItem(box)) {
            if (box.type == u"free" || box.type == u"skip")
                continue;
            throw CleanError::unsupported(QStringLiteral("element w pudełku %1").arg(box.type));
        }
        std::ranges::move(freePatches(box.start, box.header, box.end), std::back_inserter(patches));
    }
    if (const auto* moov = first(top, u"moov")) {
        CleanMovie::Counts counts;
        std::ranges::move(CleanMovie::cleanMoov(data, *moov, false, counts), std::back_inserter(patches));
    }
    // The items of an honest file lie apart; a crafted one can point many items at the same bytes, or list
    // thousands, so each item's entries are found at once rather than searched for.
    std::int64_t budget = size;
    // The pointers lead into placed, which must not change from here on.
    std::map<std::int64_t, std::vector<const Entry*>> entriesOf;
    for (const auto& entry : placed)
        entriesOf[entry.id].push_back(&entry);
    std::set<std::int64_t> done;
    for (const auto& item : list) {
        const bool exif = item.type == u"Exif";
        // Matching only the start, in lower case, also accepts a content type followed by
        // parameters.
        const bool xmp = item.type == u"mime" && item.contentType.toLower().startsWith(u"application/rdf+xml");
        // An id is marked as done only when the item is Exif or XMP, because insert is not reached
        // for other items.
        if ((!exif && !xmp) || !done.insert(item.id).second)
            continue;
        const auto found = entriesOf.find(item.id);
        if (found == entriesOf.end())
            throw CleanError::unsupported(QStringLiteral("element %1 bez położenia").arg(item.type));
        for (const Entry* each : found->second) {
            const Entry& entry = *each;
            // Metadata that cannot be located cannot be cleaned, so the file is refused rather
            // than passed on with it.
            if (!entry.placed || entry.extents.empty())
                throw CleanError::unsupported(QStringLiteral("element %1 bez położenia").arg(item.type));
            QByteArray bytes;
            // Metadata may be split over several extents, and its inner offsets only make sense
            // once the parts are joined.
            for (const auto& [lower, upper] : entry.extents) {
                Bytes::checkRange(data, lower, upper - lower);
                // All entries together may copy no more than the file's size: in a file of 10 MB,
                // three entries sharing the same 4 MB fail at the third.
                budget -= upper - lower;
                if (budget < 0)
                    throw CleanError::malformed(QStringLiteral("elementy dłuższe niż plik"));
                bytes.append(reinterpret_cast<const char*>(data.data() + lower), qsizetype(upper - lower));
            }
            QByteArray replacement;
            if (exif) {
                replacement = cleanExifItem(view(bytes));
            } else {
                auto filtered = XMPFilter::filterKeepingLength(view(bytes));
                if (!filtered)
                    continue;
                replacement = std::move(*filtered);
            }
            // The patches below cut the replacement by the old extents, so another length would
            // leave old bytes in place or lose new ones.
            if (replacement.size() != bytes.size())
                throw CleanError::malformed(QStringLiteral("zmieniona długość metadanych"));
            std::int64_t pos = 0;
            // Splits the replacement back in the order it was joined: extents of 100 and 50 bytes
            // receive bytes 0..99 and 100..149.
            for (const auto& [lower, upper] : entry.extents) {
                patches.push_back(
                    CleanOutput::Patch::with(lower, replacement.mid(qsizetype(pos), qsizetype(upper - lower))));
                pos += upper - lower;
            }
        }
    }
    return CleanOutput::Patched{std::move(patches), std::nullopt};
}

} // namespace plivok::CleanHEIF
