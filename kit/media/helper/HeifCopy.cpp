#include "kit/media/helper/ImageFormats.h"

#include "kit/media/CleanHEIF.h"
#include "kit/media/CleanOutput.h"
#include "kit/media/XMPFilter.h"

#include <algorithm>
#include <map>
#include <set>

namespace plivok {

namespace {

/// Item types whose bytes are the picture's own: coded images, the grids and overlays made of them, and
/// tone maps.
bool pictureItem(QStringView type)
{
    static constexpr QStringView coded[] = {u"hvc1", u"av01", u"jpeg", u"avc1", u"j2k1", u"unci",
                                            u"grid", u"iovl", u"iden", u"tmap", u"vvc1", u"mski"};
    return std::ranges::find(coded, type) != std::end(coded);
}

/// Item types that hold what is said about the picture, never the picture: Exif, XMP and other typed
/// texts, and addresses.
bool metadataItem(QStringView type)
{
    return type == u"Exif" || type == u"mime" || type == u"uri ";
}

} // namespace

/// A HEIF or AVIF photo kept at box level, for a file whose metadata the byte-level cleaner cannot place:
/// every coded item and its properties stay where they are, every byte of the media data that no picture
/// item claims is zeroed, and so is every byte of every metadata item, wherever it lies. An Exif item then
/// holds the kept Exif, an XMP item an empty packet. An item of a type not known here is refused rather
/// than guessed at. The copy must decode to the very pixels of the source.
bool copyHEIF(const ImageSource& source, std::span<const uint8_t> bytes, const QByteArray& exif,
              const std::filesystem::path& out)
{
    using namespace CleanHEIF;
    const auto size = std::int64_t(bytes.size());
    const auto top = boxes(bytes, 0, size);
    const Box* meta = first(top, u"meta");
    if (top.empty() || top[0].type != u"ftyp" || !meta || first(top, u"moov"))
        return false;
    const auto children = boxes(bytes, meta->payload() + 4, meta->end);
    const Box* iinf = first(children, u"iinf");
    const Box* iloc = first(children, u"iloc");
    const Box* idat = first(children, u"idat");
    if (!iinf || !iloc)
        return false;
    const auto placements = entries(bytes, *iloc, idat);
    const auto located = locations(bytes, *iloc, idat);
    std::vector<Extent> coded;
    std::set<std::int64_t> pictures;
    enum class Kind { exif, xmp, other };
    std::map<std::int64_t, Kind> metadata;
    for (const Item& item : items(bytes, *iinf, true)) {
        const auto found = located.find(item.id);
        if (pictureItem(item.type)) {
            // A coded item whose bytes cannot be placed could be zeroed below.
            if (found == located.end() && item.type != u"iden")
                return false;
            if (found != located.end() && pictures.insert(item.id).second)
                coded.insert(coded.end(), found->second.begin(), found->second.end());
        } else if (metadataItem(item.type)) {
            const auto kind = item.type == u"Exif" ? Kind::exif
                              : item.type == u"mime" && item.contentType.toLower().startsWith(u"application/rdf+xml")
                                  ? Kind::xmp
                                  : Kind::other;
            metadata.emplace(item.id, kind);
        } else {
            return false;
        }
    }
    const auto picture = joined(std::move(coded));
    const auto claimed = [&](const Extent& extent) { return overlaps(picture, extent.first, extent.second); };
    // Every entry of a metadata item is a place a reader may take it from, so each is written over whole.
    // Their bytes never add up to more than the file's in a file that was written, not made up.
    std::vector<const Entry*> said;
    std::set<std::int64_t> placed;
    std::int64_t budget = size;
    for (const Entry& entry : placements) {
        if (!metadata.contains(entry.id))
            continue;
        if (!entry.placed)
            return false; // bytes that cannot be placed cannot be shown gone
        for (const auto& [lower, upper] : entry.extents) {
            budget -= upper - lower;
            if (budget < 0 || claimed({lower, upper}))
                return false; // a picture's bytes are never written over
        }
        said.push_back(&entry);
        placed.insert(entry.id);
    }
    if (placed.size() != metadata.size())
        return false;
    std::vector<CleanOutput::Patch> patches;
    // Zeroes what of a stretch no picture item claims.
    const auto zeroOutside = [&](std::int64_t from, std::int64_t to) {
        auto p = std::ranges::upper_bound(picture, from, std::less<>(), [](const Extent& e) { return e.second; });
        for (; p != picture.end() && p->first < to; ++p) {
            if (p->first > from)
                patches.push_back(CleanOutput::Patch::zeroed(from, p->first - from));
            from = std::max(from, p->second);
        }
        if (from < to)
            patches.push_back(CleanOutput::Patch::zeroed(from, to - from));
    };
    for (const Box& box : top) {
        if (box.type == u"mdat" || box.type == u"free" || box.type == u"skip" || box.type == u"wide") {
            zeroOutside(box.payload(), box.end);
        } else if (!keptTopLevel(box.type)) {
            if (claimed({box.start, box.end}))
                return false;
            std::ranges::move(freePatches(box.start, box.header, box.end), std::back_inserter(patches));
        }
    }
    if (idat)
        zeroOutside(idat->payload(), idat->end);
    // What a reader finds of an Exif item: a zero offset to its TIFF part, then only the kept tags.
    // Without them, a TIFF header and a directory of no entries: zeros would read as an Exif not understood.
    static const QByteArray none("MM\0\x2A\0\0\0\x08\0\0\0\0\0\0", 14);
    for (const Entry* entry : said) {
        std::int64_t length = 0;
        for (const auto& [lower, upper] : entry->extents)
            length += upper - lower;
        const Kind kind = metadata.at(entry->id);
        QByteArray replacement;
        if (kind == Kind::exif) {
            replacement = QByteArray(4, '\0') + exif;
            if (exif.isEmpty() || replacement.size() > length)
                replacement = QByteArray(4, '\0') + none;
            if (replacement.size() > length)
                return false;
        } else if (kind == Kind::xmp) {
            replacement = XMPFilter::emptyPacket(length);
        }
        replacement.append(QByteArray(qsizetype(length) - replacement.size(), '\0'));
        qsizetype at = 0;
        for (const auto& [lower, upper] : entry->extents) {
            patches.push_back(CleanOutput::Patch::with(lower, replacement.mid(at, qsizetype(upper - lower))));
            at += qsizetype(upper - lower);
        }
    }
    CleanOutput(CleanOutput::Patched{std::move(patches), std::nullopt}).write(source.path, out);
    const auto copy = ImageSource::open(out);
    if (!copy)
        return false;
    const auto before = ImageCodecs::decode(source);
    const auto after = ImageCodecs::decode(*copy);
    return before && after && before->width == after->width && before->height == after->height
           && before->rgba == after->rgba;
}

} // namespace plivok
