/*
 * Plans same-length overwrites that remove metadata from an MP4 or QuickTime movie while its media
 * data stays where it is. The top-level boxes are listed first, then the movie box is cleaned
 * child by child: metadata is rebuilt or blanked, ordinary tracks lose only their inner metadata,
 * and timed metadata tracks are kept or removed by their keys. The sample tables tell which file
 * bytes a track owns; that serves both to zero a removed track and to refuse blanking a box that
 * holds samples. All steps read the unmodified input and only add patches, so later steps never
 * see earlier changes.
 */
#include "kit/media/CleanMovie.h"

#include "kit/media/CleanError.h"

#include <algorithm>

namespace plivok::CleanMovie {

namespace {

using CleanHEIF::Box;
using Patch = CleanOutput::Patch;

// Highest sample count a track may declare; it bounds the loops over the size table.
constexpr std::int64_t mostSamples = 49'999'999;

// The skip passes over fields that stand before the first child box, such as the eight bytes of
// version, flags and entry count in stsd.
std::vector<Box> children(ByteView data, const Box& box, std::int64_t skip = 0)
{
    return CleanHEIF::boxes(data, box.payload() + skip, box.end);
}

template <std::size_t N>
bool among(const QString& value, const std::array<std::string_view, N>& list)
{
    return std::any_of(list.begin(), list.end(), [&](std::string_view member) {
        return value == QLatin1StringView(member.data(), qsizetype(member.size()));
    });
}

void blank(const Box& box, std::vector<Patch>& patches)
{
    std::ranges::move(CleanHEIF::freePatches(box.start, box.header, box.end), std::back_inserter(patches));
}

// Invalid sequences decode to the replacement character, which is outside Latin-1, so a damaged
// key cannot equal a member of the lists it is compared with.
QString utf8(ByteView data, std::int64_t from, std::int64_t to)
{
    Bytes::checkRange(data, from, to - from);
    return QString::fromUtf8(reinterpret_cast<const char*>(data.data() + from), qsizetype(to - from));
}

// The first child of each type in turn, or nothing when one is missing.
std::optional<Box> descend(ByteView data, const Box& from, std::initializer_list<QStringView> path)
{
    Box at = from;
    for (const auto type : path) {
        const auto list = children(data, at);
        const auto* next = CleanHEIF::first(list, type);
        if (!next)
            return std::nullopt;
        // Copied by value, because the list that next points into is gone at the end of the turn.
        at = *next;
    }
    return at;
}

// Top-level boxes of a movie's own structure, which stay as they are. Padding keeps its place but not what it
// holds, as editors and cameras leave old metadata there; every other top-level box is blanked whole.
constexpr std::array<std::string_view, 8> structure{"ftyp", "moov", "mdat", "moof", "mfra", "sidx", "ssix", "styp"};

bool padding(const Box& box)
{
    return box.type == u"free" || box.type == u"skip" || box.type == u"wide";
}

// A handler box ends with a name for people, which cameras and editors fill with their maker's; the name is
// blanked where it stands, so that its length and every offset stay. Before it come the version and flags,
// a component type, the handler type and twelve reserved bytes.
constexpr std::int64_t handlerNameAt = 24;

// Zeros read as an empty name whether a reader expects a counted or a zero-terminated string. In a
// 45-byte box with an 8-byte header the name starts at 32, and 13 bytes are zeroed. A box that
// ends there or earlier has no name.
void blankHandlerName(const Box& hdlr, std::vector<Patch>& patches)
{
    const auto name = hdlr.payload() + handlerNameAt;
    if (hdlr.end > name)
        patches.push_back(Patch::zeroed(name, hdlr.end - name));
}

/// The bytes of every track's samples, joined where they touch or overlap.
std::vector<CleanHEIF::Extent> mediaBytes(ByteView data, const Box& moov)
{
    // Covers every track, timed metadata included. A track whose tables cannot be read throws
    // here, since its bytes could then lie anywhere.
    std::vector<CleanHEIF::Extent> extents;
    for (const auto& child : children(data, moov))
        if (child.type == u"trak")
            for (const auto& range : sampleRanges(data, child))
                extents.emplace_back(range.lower, range.upper);
    return CleanHEIF::joined(std::move(extents));
}

} // namespace

std::optional<QString> handlerType(ByteView data, const Box& track)
{
    const auto hdlr = descend(data, track, {u"mdia", u"hdlr"});
    if (!hdlr)
        return std::nullopt;
    // Version, flags and the component type take the first eight payload bytes.
    return Bytes::readFourCC(data, hdlr->payload() + 8);
}

// Gives strings such as "mdta/some.key": the four-letter namespace, a slash, then the key. One
// sample entry or key that cannot be understood makes the whole answer empty, so the caller never
// judges a track by a partial list.
std::optional<std::set<QString>> timedMetadataKeys(ByteView data, const Box& track)
{
    const auto stsd = descend(data, track, {u"mdia", u"minf", u"stbl", u"stsd"});
    if (!stsd)
        return std::nullopt;
    const auto entries = children(data, *stsd, 8);
    if (entries.empty())
        return std::nullopt;
    std::set<QString> keys;
    for (const auto& entry : entries) {
        if (entry.type != u"mebx")
            return std::nullopt;
        // A sample entry starts with six reserved bytes and a two-byte data reference index before
        // its child boxes.
        const auto inner = children(data, entry, 8);
        const auto* table = CleanHEIF::first(inner, u"keys");
        if (!table)
            return std::nullopt;
        // The type field of each child here is a local number rather than a name, so it is not
        // checked.
        for (const auto& local : children(data, *table)) {
            const auto parts = children(data, local);
            const auto* keyd = CleanHEIF::first(parts, u"keyd");
            // The namespace alone needs four bytes.
            if (!keyd || keyd->end - keyd->payload() < 4)
                return std::nullopt;
            keys.insert(Bytes::readFourCC(data, keyd->payload()) + u'/' + utf8(data, keyd->payload() + 4, keyd->end));
        }
    }
    return keys;
}

// Goes depth first with a stack of its own and enters only mdia and minf, so the sample tables
// below them stay untouched. A listed box or padding is blanked whole and never entered.
std::vector<Patch> cleanContainer(ByteView data, const Box& box)
{
    // Media boxes may be nested by a crafted file; walk them without recursion.
    std::vector<Patch> patches;
    struct Frame {
        std::vector<Box> list;
        std::size_t next = 0;
    };
    std::vector<Frame> frames{{children(data, box)}};
    while (!frames.empty()) {
        auto& frame = frames.back();
        if (frame.next == frame.list.size()) {
            frames.pop_back();
            continue;
        }
        // Copied, with the position advanced, before anything is pushed: push_back may move the
        // frames and leave the reference above dangling.
        const auto child = frame.list[frame.next++];
        if (among(child.type, blankedBoxes) || padding(child))
            blank(child, patches);
        else if (child.type == u"hdlr")
            blankHandlerName(child, patches);
        else if (child.type == u"mdia" || child.type == u"minf")
            frames.push_back({children(data, child)}); // each may hold a handler
    }
    return patches;
}

// Gives one range per non-empty chunk, in chunk order, by combining three tables: samples per
// chunk, sample sizes and chunk offsets. Ranges may touch or overlap; a caller that needs them
// merged joins them.
std::vector<CleanOutput::Range> sampleRanges(ByteView data, const Box& track)
{
    std::optional<Box> stbl = track;
    for (const auto type : {u"mdia", u"minf", u"stbl"}) {
        const auto list = children(data, *stbl);
        const auto* next = CleanHEIF::first(list, QStringView(type));
        if (!next)
            throw CleanError::malformed(QStringLiteral("ścieżka bez stbl"));
        stbl = *next;
    }
    const auto tables = children(data, *stbl);
    const auto* stsz = CleanHEIF::first(tables, u"stsz");
    const auto* stsc = CleanHEIF::first(tables, u"stsc");
    if (!stsz || !stsc)
        throw CleanError::unsupported(QStringLiteral("ścieżka bez stsz albo stsc"));

    // A nonzero size applies to every sample, and then no size table follows; zero means one
    // four-byte size per sample from payload offset 12.
    const std::int64_t sampleSize = Bytes::readU32BE(data, stsz->payload() + 4);
    const std::int64_t sampleCount = Bytes::readU32BE(data, stsz->payload() + 8);
    if (sampleCount > mostSamples)
        throw CleanError::malformed(QStringLiteral("za dużo próbek"));
    const auto sizes = stsz->payload() + 12;
    // The size table belongs to its box; read from elsewhere, one track could make us walk the file many times.
    if (sampleSize == 0 && sizes + 4 * sampleCount > stsz->end)
        throw CleanError::malformed(QStringLiteral("stsz poza pudełkiem"));

    const auto* stco = CleanHEIF::first(tables, u"stco");
    const auto* co64 = stco ? nullptr : CleanHEIF::first(tables, u"co64");
    if (!stco && !co64)
        throw CleanError::unsupported(QStringLiteral("ścieżka bez stco"));
    const auto& offsets = stco ? *stco : *co64;
    const std::int64_t width = stco ? 4 : 8;
    const std::int64_t chunkCount = Bytes::readU32BE(data, offsets.payload() + 4);
    // Checks the whole offset table at once, so that any chunk from 1 to chunkCount can be looked
    // up. Chunks are numbered from one: chunk 1 is the first value after the eight bytes of
    // version, flags and count.
    Bytes::checkRange(data, offsets.payload() + 8, chunkCount * width);
    const auto chunkOffset = [&](std::int64_t chunk) -> std::int64_t {
        const auto at = offsets.payload() + 8 + (chunk - 1) * width;
        if (width == 4)
            return Bytes::readU32BE(data, at);
        const auto value = Bytes::readU64BE(data, at);
        if (value < 0)
            throw CleanError::malformed(QStringLiteral("za duża liczba"));
        return value;
    };

    const std::int64_t entryCount = Bytes::readU32BE(data, stsc->payload() + 4);
    const auto table = stsc->payload() + 8;
    Bytes::checkRange(data, table, entryCount * 12);
    std::vector<CleanOutput::Range> ranges;
    std::int64_t sample = 0;
    // Each entry holds for its first chunk up to the next entry's first chunk, the last one to the
    // end. With 5 chunks and the entries (1, 3 samples) and (4, 2 samples), chunks 1 to 3 hold 3
    // each and chunks 4 and 5 hold 2 each. If the track declares 12 samples, 11 are used before
    // chunk 5, which then counts 1.
    for (std::int64_t j = 0; j < entryCount; ++j) {
        const std::int64_t firstChunk = Bytes::readU32BE(data, table + 12 * j);
        const std::int64_t perChunk = Bytes::readU32BE(data, table + 12 * j + 4);
        const std::int64_t next = j + 1 < entryCount ? Bytes::readU32BE(data, table + 12 * (j + 1)) : chunkCount + 1;
        // Chunk 0 would be looked up in front of the offset table. Two entries with the same first
        // chunk pass; the earlier one just covers nothing.
        if (firstChunk == 0 || next < firstChunk)
            throw CleanError::malformed(QStringLiteral("stsc nie rośnie"));
        // Chunks past the offset table count no samples, so the run stops there.
        for (auto chunk = firstChunk; chunk < std::min(next, chunkCount + 1); ++chunk) {
            // Never counts beyond the declared samples, which also keeps the reads below inside
            // the size table.
            const auto counted = std::clamp<std::int64_t>(sampleCount - sample, 0, perChunk);
            std::int64_t length = 0;
            if (sampleSize != 0) {
                length = counted * sampleSize;
            } else {
                for (std::int64_t k = 0; k < counted; ++k)
                    length += Bytes::readU32BE(data, sizes + 4 * (sample + k));
            }
            sample += counted;
            const auto offset = chunkOffset(chunk);
            Bytes::checkRange(data, offset, length);
            if (length > 0)
                ranges.push_back({offset, offset + length});
        }
    }
    return ranges;
}

// Rebuilds a metadata box with only the allowed keys and their values, at exactly its old length.
// An empty result means it cannot be kept in part, and the caller blanks it.
std::optional<QByteArray> filteredMeta(ByteView data, const Box& meta)
{
    const auto p = meta.payload();
    // In the ISO layout four bytes of version and flags come first, so the first child's type is
    // at p + 8; in QuickTime it is at p + 4. Either way the handler must be the first child.
    std::int64_t childrenStart = p + 4;
    if (Bytes::hasBytes(data, "hdlr", p + 4))
        childrenStart = p; // the QuickTime layout has no version and flags
    if (!Bytes::hasBytes(data, "hdlr", childrenStart + 4))
        return std::nullopt;
    const auto list = CleanHEIF::boxes(data, childrenStart, meta.end);
    const auto* hdlr = CleanHEIF::first(list, u"hdlr");
    if (!hdlr || Bytes::readFourCC(data, hdlr->payload() + 8) != u"mdta")
        return std::nullopt;
    const auto* keys = CleanHEIF::first(list, u"keys");
    const auto* ilst = CleanHEIF::first(list, u"ilst");
    if (!keys || !ilst)
        return std::nullopt;

    struct Key {
        std::int64_t index;
        QByteArray bytes;
    };
    // The index is the key's place among all keys, counted from one and including those dropped,
    // because the values refer to it.
    std::vector<Key> surviving;
    const std::int64_t count = Bytes::readU32BE(data, keys->payload() + 4);
    auto start = keys->payload() + 8;
    for (std::int64_t i = 1; i <= count; ++i) {
        const std::int64_t size = Bytes::readU32BE(data, start);
        // A size below 8 cannot hold its own header, and zero would never advance. As every entry
        // must fit in the box, a count that is too large ends in an error.
        if (size < 8 || size > keys->end - start)
            throw CleanError::malformed(QStringLiteral("keys poza pudełkiem"));
        if (Bytes::hasBytes(data, "mdta", start + 4) && among(utf8(data, start + 8, start + size), keptQuickTimeKeys))
            surviving.push_back({i, Bytes::copy(data, start, size)});
        start += size;
    }

    const auto values = children(data, *ilst);
    QByteArray keyEntries, items;
    std::uint32_t pairs = 0;
    for (const auto& key : surviving) {
        // In ilst the four type bytes are the key's number, so they are read raw. The first value
        // with that number is used, and a key without a value is dropped.
        const auto item = std::find_if(values.begin(), values.end(), [&](const Box& box) {
            return std::int64_t(Bytes::readU32BE(data, box.start + 4)) == key.index;
        });
        if (item == values.end())
            continue;
        auto copied = Bytes::copy(data, item->start, item->end - item->start);
        QByteArray number;
        // Survivors are numbered anew without gaps: if keys 2 and 5 remain, they become 1 and 2,
        // in the key list by position and in the values by this field.
        Bytes::appendU32BE(++pairs, number);
        copied.replace(4, 4, number);
        keyEntries += key.bytes;
        items += copied;
    }
    // The handler must have a 32-bit size field, as its first four bytes may be rewritten below.
    if (pairs == 0 || hdlr->header != 8)
        return std::nullopt;
    const auto keysLength = 16 + std::int64_t(keyEntries.size());
    const auto ilstLength = 8 + std::int64_t(items.size());
    const auto hdlrLength = hdlr->end - hdlr->start;
    // What the smaller tables leave over must be filled again. A 500-byte box with 12 bytes before
    // its children, a 40-byte handler, 100 bytes of keys and 150 of values leaves 198: a free box
    // with 190 zero bytes. Were only 5 left, the handler would grow to 45 instead.
    const auto slack = (meta.end - meta.start) - (childrenStart - meta.start) - hdlrLength - keysLength - ilstLength;
    if (slack < 0 || keysLength > 0xFFFFFFFFLL || ilstLength > 0xFFFFFFFFLL)
        return std::nullopt;

    // The old header is copied with its size field, which stays right because the total length
    // does not change.
    auto out = Bytes::copy(data, meta.start, childrenStart - meta.start);
    auto handler = Bytes::copy(data, hdlr->start, hdlrLength);
    if (const auto name = hdlr->header + handlerNameAt; handler.size() > name)
        handler.replace(qsizetype(name), handler.size() - qsizetype(name), QByteArray(handler.size() - name, '\0'));
    if (slack > 0 && slack < 8) {
        // A free box needs eight bytes; a few spare ones go to the handler box instead.
        handler.append(QByteArray(qsizetype(slack), '\0'));
        QByteArray size;
        Bytes::appendU32BE(std::uint32_t(handler.size()), size);
        handler.replace(0, 4, size);
    }
    out += handler;
    Bytes::appendU32BE(std::uint32_t(keysLength), out);
    out += "keys";
    out += QByteArray(4, '\0');
    Bytes::appendU32BE(pairs, out);
    out += keyEntries;
    Bytes::appendU32BE(std::uint32_t(ilstLength), out);
    out += "ilst";
    out += items;
    if (slack >= 8) {
        Bytes::appendU32BE(std::uint32_t(slack), out);
        out += "free";
        out += QByteArray(qsizetype(slack - 8), '\0');
    }
    return out;
}

// Handles the direct children of the movie box and counts timed metadata tracks kept and removed.
// Child types not named here stay unchanged.
std::vector<Patch> cleanMoov(ByteView data, const Box& moov, bool fragmented, Counts& counts)
{
    std::vector<Patch> patches;
    for (const auto& child : children(data, moov)) {
        if (child.type == u"meta") {
            if (auto rebuilt = filteredMeta(data, child))
                patches.push_back(Patch::with(child.start, std::move(*rebuilt)));
            else
                blank(child, patches);
        } else if (child.type == u"udta" || child.type == u"uuid" || padding(child)) {
            blank(child, patches);
        } else if (child.type == u"trak") {
            const auto handler = handlerType(data, child);
            const bool timed = handler && *handler == u"meta";
            if (timed) {
                std::optional<std::set<QString>> keys;
                try {
                    keys = timedMetadataKeys(data, child);
                } catch (const CleanError&) {
                    // unreadable keys cannot be shown to be harmless
                }
                // An empty set must be ruled out explicitly, since all_of is true for it and would
                // keep a track about which nothing is known.
                if (keys && !keys->empty() && std::all_of(keys->begin(), keys->end(), [](const QString& key) {
                        return among(key, keptTimedMetadataKeys);
                    })) {
                    std::ranges::move(cleanContainer(data, child), std::back_inserter(patches));
                    ++counts.kept;
                    continue;
                }
            }
            if (!timed) {
                std::ranges::move(cleanContainer(data, child), std::back_inserter(patches));
                continue;
            }
            // Samples in fragments are not listed in the track's own tables, so zeroing by those
            // tables would miss them.
            if (fragmented)
                throw CleanError::unsupported(QStringLiteral("metadane czasowe w pliku z fragmentami"));
            // The samples lie outside the track box, so they are zeroed in place as well; blanking
            // the box alone would leave the data readable in the file.
            for (const auto& range : sampleRanges(data, child))
                patches.push_back(Patch::zeroed(range.lower, range.upper - range.lower));
            blank(child, patches);
            ++counts.removed;
        }
    }
    return patches;
}

Result clean(ByteView data)
{
    const auto top = CleanHEIF::boxes(data, 0, Bytes::size(data));
    const auto* moov = CleanHEIF::first(top, u"moov");
    if (!moov)
        throw CleanError::unsupported(QStringLiteral("film bez moov"));
    const bool fragmented = CleanHEIF::first(top, u"moof") != nullptr;
    Counts counts;
    auto patches = cleanMoov(data, *moov, fragmented, counts);
    // Boxes collected here wait until the sample ranges are known. One without a payload holds
    // nothing to remove and is passed over.
    std::vector<Box> others;
    for (const auto& box : top) {
        if (among(box.type, blankedBoxes))
            blank(box, patches);
        else if (!among(box.type, structure) && box.end > box.payload())
            others.push_back(box);
    }
    // Padding and boxes of other kinds go unless a track's samples lie in them: blanking those would spoil
    // the movie, and keeping them would keep whatever else they hold.
    if (!others.empty()) {
        // Worked out only when needed, so a movie made of structure and listed boxes alone is not
        // refused over sample tables nobody has to read.
        const auto media = mediaBytes(data, *moov);
        for (const auto& box : others) {
            if (CleanHEIF::overlaps(media, box.start, box.end))
                throw CleanError::unsupported(QStringLiteral("dane ścieżki w pudełku %1").arg(box.type));
            blank(box, patches);
        }
    }
    // Nothing is cut off: the cleaned movie keeps its full length.
    return {CleanOutput::Patched{std::move(patches), std::nullopt}, counts.removed, counts.kept};
}

} // namespace plivok::CleanMovie
