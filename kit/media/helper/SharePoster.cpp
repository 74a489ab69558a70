/*
 * Picks a movie frame or a drawn still by kind and type and encodes it as a JPEG; a missing
 * picture or a failed encoding ends in none.
 */
#include "kit/media/helper/SharePacker.h"
#include "kit/media/helper/Thumbnails.h"

namespace plivok {

namespace {

// Images that every browser shows as they are.
constexpr const char* shownAsIs[] = {"image/jpeg", "image/png",     "image/gif", "image/webp",
                                     "image/avif", "image/svg+xml", "image/bmp"};

} // namespace

std::optional<QByteArray> SharePacker::poster(const InputFile& file, const QString& type, ItemKind kind)
{
    constexpr int side = 1280;
    std::optional<Pixels> picture;
    // Either sign is enough, so a video kind with another type still takes the frame route.
    if (kind == ItemKind::video || type.startsWith(u"video/")) {
        picture = Thumbnails::videoFrame(file, side);
    } else if (type.startsWith(u"image/")
               && std::ranges::none_of(shownAsIs, [&](const char* shown) { return type == QLatin1String(shown); })) {
        // `image/heic` gets here, while `image/png` is on the list and leaves `picture` empty.
        picture = Thumbnails::picture(file, side);
    }
    if (!picture)
        return std::nullopt;
    try {
        QByteArray jpeg = ImageCodecs::encodeJPEG(*picture, 70, {}, {});
        if (jpeg.isEmpty())
            return std::nullopt;
        return jpeg;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace plivok
