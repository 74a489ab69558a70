#include "kit/media/helper/FilmContainers.h"

#include <array>

namespace plivok::FilmContainers {

namespace {

constexpr FilmContainer matroska{"matroska", "matroska", "mkv mk3d", "mka"};
constexpr FilmContainer webm{"matroska", "webm", "webm", "webm", true, &matroska};
constexpr FilmContainer avi{"avi", "avi", "avi", "avi"};
constexpr FilmContainer transportStream{"mpegts", "mpegts", "ts mts m2ts", "ts"};
constexpr FilmContainer ogg{"ogg", "ogg", "ogv", "ogg", false};
constexpr FilmContainer flashVideo{"flv", "flv", "flv", "flv"};

bool at(ByteView head, std::size_t offset, std::string_view bytes)
{
    return Bytes::hasBytes(head, bytes, std::int64_t(offset));
}

// Packets of 188 bytes, or of 192 with a time code before each as camcorders write them, each starting
// with its sync byte: five in a row, which text and other files hardly ever show.
bool transport(ByteView head)
{
    for (const std::size_t packet : {188u, 192u}) {
        bool synced = true;
        for (std::size_t at = packet - 188, n = 0; synced && n < 5; at += packet, ++n)
            synced = at < head.size() && head[at] == 0x47;
        if (synced)
            return true;
    }
    return false;
}

} // namespace

const FilmContainer* sniff(ByteView head)
{
    using namespace std::string_view_literals;
    if (at(head, 0, "\x1A\x45\xDF\xA3"sv)) {
        // The document type of the EBML header tells the two apart.
        const std::string_view start{reinterpret_cast<const char*>(head.data()),
                                     std::min<std::size_t>(head.size(), 64)};
        return start.find("\x42\x82\x84webm"sv) != std::string_view::npos ? &webm : &matroska;
    }
    if (at(head, 0, "RIFF") && at(head, 8, "AVI "))
        return &avi;
    if (at(head, 0, "OggS"))
        return &ogg;
    if (at(head, 0, "FLV\x01"sv))
        return &flashVideo;
    if (transport(head))
        return &transportStream;
    return nullptr;
}

const FilmContainer* forType(const FileType* type)
{
    if (!type)
        return nullptr;
    constexpr std::array<std::pair<std::string_view, const FilmContainer*>, 7> named{{
        {"org.webmproject.webm", &webm},
        {"org.matroska.mkv", &matroska},
        {"org.matroska.mka", &matroska},
        {"public.avi", &avi},
        {"public.mpeg-2-transport-stream", &transportStream},
        {"org.xiph.ogg-video", &ogg},
        {"com.adobe.flash.video", &flashVideo},
    }};
    for (const auto& [id, container] : named)
        if (type->id == id)
            return container;
    return nullptr;
}

} // namespace plivok::FilmContainers
