/*
 * Builds the list of overwrites that strips metadata from a JPEG, working only from marker and
 * length bytes. The cleaning entry walks the primary image first, then uses the index that walk
 * may have found to locate further images and walks those too. Each walk asks for a verdict on
 * every application and comment segment and turns it into patches at that segment's old place. The
 * input is never modified: patches pile up in one shared vector, and gaps between images are added
 * once all walked ranges are known.
 */
#include "kit/media/CleanJPEG.h"

#include "kit/media/CleanError.h"
#include "kit/media/ExifMinimal.h"
#include "kit/media/XMPFilter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace plivok::CleanJPEG {

namespace {

// The explicit length keeps the terminating zero bytes in the view; built from the pointer alone,
// it would stop at the first zero and match longer names too.
constexpr std::string_view jfif{"JFIF\0", 5};
constexpr std::string_view exif{"Exif\0\0", 6};
constexpr std::string_view xmp{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view keptApp2[] = {
    {"ICC_PROFILE\0", 12},
    {"MPF\0", 4},
    {"urn:iso:std:iso:ts:21496:-1\0", 28},
};
// Matched without a terminator, so the five letters alone decide.
constexpr std::string_view adobe = "Adobe";
constexpr std::string_view soi = "\xFF\xD8";
// Real multi-picture files hold a handful of images; a bound keeps a crafted index from walking forever.
constexpr std::size_t mostSecondaryImages = 256;

} // namespace

// Only decides and records no patch. The payload starts after the two length bytes, and the length
// excludes them. An identifier that matches nothing leads to blank, so an unknown segment goes
// rather than stays.
SegmentFate segmentFate(ByteView data, std::uint8_t marker, std::int64_t payload, std::int64_t length)
{
    using Kind = SegmentFate::Kind;
    switch (marker) {
    case 0xE0:
        // Bytes 12 and 13 of a JFIF payload are the thumbnail's width and height. If either is 0
        // there are no thumbnail pixels and the segment stays; a 1 by 1 thumbnail is enough to
        // blank it.
        if (Bytes::hasBytes(data, jfif, payload) && length >= 14) {
            Bytes::checkRange(data, payload + 12, 1);
            if (data[payload + 12] == 0)
                return {Kind::keep, {}};
            Bytes::checkRange(data, payload + 13, 1);
            return {data[payload + 13] == 0 ? Kind::keep : Kind::blank, {}};
        }
        return {Kind::blank, {}};
    case 0xE1:
        if (Bytes::hasBytes(data, exif, payload)) {
            Bytes::checkRange(data, payload + 6, length - 6);
            const auto reduced = ExifMinimal::minimal(data.subspan(payload + 6, length - 6), length - 6);
            if (!reduced)
                return {Kind::blank, {}};
            // The six identifier bytes are put back in front because the reduction saw only what
            // follows them, and was given length - 6 as its size.
            return {Kind::replace, QByteArray(exif.data(), exif.size()) + *reduced};
        }
        if (Bytes::hasBytes(data, xmp, payload)) {
            const auto packetLength = length - std::int64_t(xmp.size());
            Bytes::checkRange(data, payload + 29, packetLength);
            const auto outcome = XMPFilter::filter(data.subspan(payload + 29, packetLength));
            switch (outcome.kind) {
            case XMPFilter::Outcome::Kind::removed:
                return {Kind::blank, {}};
            case XMPFilter::Outcome::Kind::unchanged:
                return {Kind::keep, {}};
            case XMPFilter::Outcome::Kind::rewritten:
                // Spaces fill what the filter saved, being harmless white space after XML. With a
                // payload of 1029 bytes the packet has 1000; a filtered packet of 600 gives 29 +
                // 600 + 400 = 1029. A result longer than the packet cannot be placed without
                // moving bytes, so the segment is blanked.
                if (outcome.bytes.size() > packetLength)
                    return {Kind::blank, {}};
                return {Kind::replace, QByteArray(xmp.data(), xmp.size()) + outcome.bytes
                                           + QByteArray(packetLength - outcome.bytes.size(), ' ')};
            }
        }
        return {Kind::blank, {}};
    // Colour profile, multi-picture index and gain map data share this marker with other uses, so
    // the identifier decides, not the marker.
    case 0xE2:
        for (const auto identifier : keptApp2)
            if (Bytes::hasBytes(data, identifier, payload))
                return {Kind::keep, {}};
        return {Kind::blank, {}};
    // Decoders read the colour transform from this segment; without it some files would show wrong
    // colours.
    case 0xEE:
        return {Bytes::hasBytes(data, adobe, payload) ? Kind::keep : Kind::blank, {}};
    default:
        return {Kind::blank, {}};
    }
}

std::int64_t scanEnd(ByteView data, std::int64_t from, bool* doubledFF)
{
    const auto size = Bytes::size(data);
    auto at = std::max<std::int64_t>(from, 0);
    while (at + 1 < size) {
        // The search stops one byte short of the end, so the byte after any 0xFF found can be
        // read.
        const auto* found =
            static_cast<const std::uint8_t*>(std::memchr(data.data() + at, 0xFF, std::size_t(size - at - 1)));
        if (!found)
            break;
        const auto position = found - data.data();
        const auto c = data[position + 1];
        if (c == 0xFF && doubledFF)
            *doubledFF = true;
        // A stuffed zero and the restart markers belong to the scan. The step is one byte, not
        // two, because the second byte may itself open a marker: in FF FF D9 the first FF is
        // passed over and the second is returned.
        if (c == 0x00 || c == 0xFF || (c >= 0xD0 && c <= 0xD7)) {
            at = position + 1;
            continue;
        }
        return position;
    }
    throw CleanError::malformed(QStringLiteral("JPEG bez końca skanu"));
}

WalkResult walk(ByteView data, std::int64_t start, std::vector<CleanOutput::Patch>& patches)
{
    if (!Bytes::hasBytes(data, soi, start))
        throw CleanError::malformed(QStringLiteral("JPEG bez SOI"));
    const auto size = Bytes::size(data);
    auto pos = start + 2;
    WalkResult result;
    // Patches wait here until the end marker is reached. An exception on the way leaves the
    // caller's list as it was, which lets a broken secondary image be skipped.
    std::vector<CleanOutput::Patch> local;
    while (true) {
        Bytes::checkRange(data, pos, 1);
        if (data[pos] != 0xFF)
            throw CleanError::malformed(QStringLiteral("JPEG: brak znacznika w %1").arg(pos));
        Bytes::checkRange(data, pos + 1, 1);
        auto m = data[pos + 1];
        // Fill bytes may precede a marker. Moving pos along keeps data[pos + 1] equal to m, so the
        // offsets below hold: FF FF E1 ends with pos on the second FF.
        while (m == 0xFF) {
            if (pos + 2 >= size)
                Bytes::checkRange(data, pos + 2, 1);
            m = data[pos + 2];
            ++pos;
        }
        // These markers stand alone; reading a length after them would take unrelated bytes for
        // one.
        if (m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (m == 0xD9) {
            patches.insert(patches.end(), std::make_move_iterator(local.begin()), std::make_move_iterator(local.end()));
            result.end = pos + 2;
            return result;
        }
        // The length counts its own two bytes. A value of 16 means 14 payload bytes from pos + 4
        // and the next marker at pos + 18.
        const auto length = std::int64_t(Bytes::readU16BE(data, pos + 2));
        if (length < 2)
            throw CleanError::malformed(QStringLiteral("JPEG: segment krótszy niż 2"));
        Bytes::checkRange(data, pos + 2, length);
        if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE) {
            auto fate = segmentFate(data, m, pos + 4, length - 2);
            switch (fate.kind) {
            case SegmentFate::Kind::blank:
                // Only the marker's second byte changes, to that of a comment. The length field
                // stays, so a reader still steps over the segment exactly as before.
                local.push_back(CleanOutput::Patch::with(pos + 1, QByteArray(1, char(0xFE))));
                local.push_back(CleanOutput::Patch::zeroed(pos + 4, length - 2));
                break;
            case SegmentFate::Kind::keep:
                if (m == 0xE2 && !result.mpfFound && Bytes::hasBytes(data, std::string_view{"MPF\0", 4}, pos + 4)) {
                    // The marker, the length and the four identifier bytes take eight bytes; the
                    // offsets in the index count from here.
                    result.mpfHeader = pos + 8;
                    result.mpfFound = true;
                }
                break;
            case SegmentFate::Kind::replace:
                local.push_back(CleanOutput::Patch::with(pos + 4, std::move(fate.bytes)));
                break;
            }
        }
        pos += 2 + length;
        // Coded data follows the scan header without a length of its own, so its end must be
        // searched for. The loop then goes on, as a progressive image has several scans.
        if (m == 0xDA)
            pos = scanEnd(data, pos, &result.doubledFF);
    }
}

std::vector<MPFEntry> mpfEntries(ByteView data, std::int64_t header)
{
    bool bigEndian = true;
    if (Bytes::hasBytes(data, std::string_view{"MM\0*", 4}, header))
        bigEndian = true;
    else if (Bytes::hasBytes(data, std::string_view{"II*\0", 4}, header))
        bigEndian = false;
    else
        throw CleanError::malformed(QStringLiteral("MPF bez nagłówka"));
    const auto offset = Bytes::readU32(data, header + 4, bigEndian);
    const auto entries = ExifMinimal::readIFD(data, offset, header, bigEndian);
    const auto list = std::find_if(entries.begin(), entries.end(),
                                   [](const ExifMinimal::Entry& entry) { return entry.tag == 0xB002; });
    std::vector<MPFEntry> result;
    if (list == entries.end())
        return result;
    const auto value = view(list->value);
    // Records are 16 bytes, with the size at 4 and the offset at 8. An incomplete last record is
    // ignored: 40 bytes give two entries.
    for (std::int64_t i = 0; 16 * (i + 1) <= Bytes::size(value); ++i)
        result.push_back({Bytes::readU32(value, 16 * i + 8, bigEndian), Bytes::readU32(value, 16 * i + 4, bigEndian)});
    return result;
}

CleanOutput clean(ByteView data)
{
    bool plainEnd = false;
    return cleanTellingEnd(data, plainEnd);
}

CleanOutput cleanTellingEnd(ByteView data, bool& plainEnd)
{
    std::vector<CleanOutput::Patch> patches;
    // An error in the primary image reaches the caller, unlike one in a secondary image.
    const auto primary = walk(data, 0, patches);
    plainEnd = !primary.doubledFF;
    const auto size = Bytes::size(data);
    auto maxEnd = primary.end;
    std::vector<CleanOutput::Range> covered;
    if (primary.mpfFound) {
        std::vector<MPFEntry> entries;
        try {
            entries = mpfEntries(data, primary.mpfHeader);
        } catch (const CleanError&) {
            // an unreadable index counts as none: the primary image alone is sent
        }
        // Entry 0 describes the primary image, which has been walked already.
        for (std::size_t i = 1; i < entries.size() && i <= mostSecondaryImages; ++i) {
            const auto& entry = entries[i];
            const auto absolute = primary.mpfHeader + entry.offset;
            // An image must start at or after the primary's end, or its patches would fall into
            // bytes already handled, and its declared size must fit in the file.
            if (entry.size <= 0 || absolute < primary.end || absolute + entry.size > size
                || !Bytes::hasBytes(data, soi, absolute))
                continue;
            std::int64_t walked = 0;
            try {
                walked = walk(data, absolute, patches).end;
            } catch (const CleanError&) {
                continue; // its bytes are zeroed or cut off below, like any bytes of no image
            }
            // Only what the walk read is the image: the rest of the size the index gives it is zeroed, and
            // stays, so that nothing after it moves.
            covered.push_back({absolute, walked});
            maxEnd = std::max({maxEnd, absolute + entry.size, walked});
        }
    }
    // The order among equal lower bounds leaves the gaps the same.
    std::sort(covered.begin(), covered.end(),
              [](const CleanOutput::Range& a, const CleanOutput::Range& b) { return a.lower < b.lower; });
    // Zeroes whatever lies between images. With the primary ending at 1000 and an image at 1200 of
    // declared size 500 whose walk ended at 1600, maxEnd is 1700: 1000 to 1200 and 1600 to 1700
    // are zeroed, and a file of 2000 bytes is cut to 1700. Taking the larger end copes with ranges
    // that overlap.
    auto l = primary.end;
    for (const auto& range : covered) {
        if (l < range.lower)
            patches.push_back(CleanOutput::Patch::zeroed(l, range.lower - l));
        l = std::max(l, range.upper);
    }
    if (l < maxEnd)
        patches.push_back(CleanOutput::Patch::zeroed(l, maxEnd - l));
    std::optional<std::int64_t> truncateTo;
    if (maxEnd < size)
        truncateTo = maxEnd;
    return CleanOutput::Patched{std::move(patches), truncateTo};
}

} // namespace plivok::CleanJPEG
