/*
 * Walks the box tree of a movie held in memory and collects the keys its timed-metadata tracks
 * declare. The path goes from moov through each trak to mdia, where hdlr must say "meta", then
 * down minf, stbl and stsd to the mebx entries. Walker does the bounds checks and throws
 * std::out_of_range; read() turns that into an empty result, so one malformed box on the way
 * discards all tracks found so far.
 */
#include "kit/media/helper/TimedMetadataKeys.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace plivok {

namespace {

// Offsets count from the start of the whole movie, not from the parent box. The type is a view
// into the movie's bytes, so a Box must not outlive them.
struct Box {
    std::string_view type;
    size_t payload; ///< first byte after the header
    size_t end;
};

class Walker {
public:
    explicit Walker(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    [[nodiscard]] uint32_t u32(size_t at) const
    {
        need(at, 4);
        return uint32_t(bytes_[at]) << 24 | uint32_t(bytes_[at + 1]) << 16 | uint32_t(bytes_[at + 2]) << 8
               | uint32_t(bytes_[at + 3]);
    }

    /// The boxes between `from` and `to`, one level deep.
    [[nodiscard]] std::vector<Box> children(size_t from, size_t to) const
    {
        std::vector<Box> found;
        size_t at = from;
        // Fewer than 8 bytes cannot hold a header, so a shorter tail is ignored rather than
        // refused.
        while (to - at >= 8) {
            uint64_t size = u32(at);
            size_t header = 8;
            // Size 1 means that a 64-bit size follows the type, which makes the header 16 bytes
            // long; size 0 means that the box runs to the end of its parent.
            if (size == 1) {
                size = uint64_t(u32(at + 8)) << 32 | u32(at + 12);
                header = 16;
            } else if (size == 0) {
                size = to - at;
            }
            // A size below the header's would let the loop stand still or step back into the same
            // box. With at = 100 and size = 24, the box has its payload at 108 and its end at 124,
            // where the next one starts.
            if (size < header || size > to - at)
                throw std::out_of_range("box");
            found.push_back({type(at + 4), at + header, at + size_t(size)});
            at += size_t(size);
        }
        return found;
    }

    [[nodiscard]] static std::optional<Box> first(const std::vector<Box>& boxes, std::string_view type)
    {
        for (const Box& box : boxes)
            if (box.type == type)
                return box;
        return std::nullopt;
    }

    [[nodiscard]] std::string_view type(size_t at) const
    {
        need(at, 4);
        return {reinterpret_cast<const char*>(bytes_.data() + at), 4};
    }

    [[nodiscard]] QString text(size_t from, size_t to) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes_.data() + from), qsizetype(to - from));
    }

    [[nodiscard]] size_t size() const { return bytes_.size(); }

private:
    void need(size_t at, size_t count) const
    {
        // Written as a subtraction because at + count could wrap around for a huge offset and pass
        // the test.
        if (at > bytes_.size() || count > bytes_.size() - at)
            throw std::out_of_range("box");
    }

    std::span<const uint8_t> bytes_;
};

/// The identifiers of one 'mebx' sample entry: each key of its key table declares a namespace and a name.
void keysOf(const Walker& walk, const Box& entry, std::vector<QString>& into)
{
    // A sample entry holds six reserved bytes and a data reference index before its boxes.
    const auto table = walk.first(walk.children(entry.payload + 8, entry.end), "keys");
    if (!table)
        return;
    // The type of a box in the table is not compared with anything; only the keyd inside it
    // counts. Its first four bytes are the namespace and the rest is the name, joined by a slash.
    for (const Box& key : walk.children(table->payload, table->end))
        if (const auto declaration = walk.first(walk.children(key.payload, key.end), "keyd");
            declaration && declaration->end - declaration->payload >= 4)
            into.push_back(walk.text(declaration->payload, declaration->payload + 4) + u'/'
                           + walk.text(declaration->payload + 4, declaration->end));
}

} // namespace

std::optional<std::vector<std::vector<QString>>> TimedMetadataKeys::read(std::span<const uint8_t> movie)
{
    try {
        const Walker walk(movie);
        std::vector<std::vector<QString>> tracks;
        const auto moov = walk.first(walk.children(0, walk.size()), "moov");
        if (!moov)
            return std::nullopt;
        for (const Box& trak : walk.children(moov->payload, moov->end)) {
            if (trak.type != "trak")
                continue;
            const auto mdia = walk.first(walk.children(trak.payload, trak.end), "mdia");
            if (!mdia)
                continue;
            const auto inMedia = walk.children(mdia->payload, mdia->end);
            const auto hdlr = walk.first(inMedia, "hdlr");
            // Version and flags, a pre-defined field, then the handler type.
            if (!hdlr || hdlr->end - hdlr->payload < 12 || walk.type(hdlr->payload + 8) != "meta")
                continue;
            std::vector<QString> keys;
            if (const auto minf = walk.first(inMedia, "minf"))
                if (const auto stbl = walk.first(walk.children(minf->payload, minf->end), "stbl"))
                    if (const auto stsd = walk.first(walk.children(stbl->payload, stbl->end), "stsd"))
                        // Version, flags and an entry count come before the sample entries.
                        for (const Box& entry : walk.children(stsd->payload + 8, stsd->end))
                            if (entry.type == "mebx")
                                keysOf(walk, entry, keys);
            // Added even when no key was found, so that the list still has one entry for each
            // metadata track.
            tracks.push_back(std::move(keys));
        }
        return tracks;
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

} // namespace plivok
