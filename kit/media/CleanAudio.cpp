#include "kit/media/CleanAudio.h"

#include "kit/media/CleanError.h"

#include <vector>

namespace plivok::CleanAudio {

bool isFLAC(ByteView data)
{
    return Bytes::hasBytes(data, "fLaC", 0);
}

bool looksLikeMP3(ByteView data)
{
    return Bytes::hasBytes(data, "ID3", 0) || (data.size() >= 2 && data[0] == 0xFF && data[1] >= 0xE0);
}

CleanOutput cleanFLAC(ByteView data)
{
    struct Block {
        int type;
        std::int64_t start;
        std::int64_t end;
    };
    std::vector<Block> kept;
    std::int64_t p = 4;
    while (true) {
        Bytes::checkRange(data, p, 4);
        const auto header = data[p];
        const std::int64_t length = std::int64_t(data[p + 1]) << 16 | std::int64_t(data[p + 2]) << 8 | data[p + 3];
        Bytes::checkRange(data, p, length + 4);
        const int type = header & 0x7F;
        if (type == 0 || type == 3 || type == 5)
            kept.push_back({type, p, p + 4 + length});
        p += 4 + length;
        if (header & 0x80)
            break;
    }
    if (kept.empty() || kept.front().type != 0)
        throw CleanError::malformed(QStringLiteral("FLAC bez STREAMINFO"));
    std::vector<CleanOutput::Piece> pieces{QByteArray("fLaC")};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        auto header = Bytes::copy(data, kept[i].start, 4);
        header[0] = char(kept[i].type | (i + 1 == kept.size() ? 0x80 : 0));
        pieces.emplace_back(std::move(header));
        pieces.emplace_back(CleanOutput::Range{kept[i].start + 4, kept[i].end});
    }
    pieces.emplace_back(CleanOutput::Range{p, Bytes::size(data)});
    return CleanOutput::Assembled{std::move(pieces)};
}

CleanOutput cleanMP3(ByteView data)
{
    std::int64_t start = 0;
    while (Bytes::hasBytes(data, "ID3", start)) {
        Bytes::checkRange(data, start + 5, 5);
        const auto flags = data[start + 5];
        std::int64_t size = 0;
        for (int i = 6; i < 10; ++i)
            size = size << 7 | (data[start + i] & 0x7F);
        start += 10 + size + ((flags & 0x10) ? 10 : 0);
    }
    auto end = Bytes::size(data);
    while (true) {
        bool found = false;
        if (end - start >= 128 && Bytes::hasBytes(data, "TAG", end - 128)) {
            end -= 128;
            found = true;
        }
        if (end - start >= 32 && Bytes::hasBytes(data, "APETAGEX", end - 32)) {
            std::int64_t size = Bytes::readU32LE(data, end - 20);
            // The size counts the footer itself; anything smaller would strip nothing and never end.
            if (size < 32)
                throw CleanError::malformed(QStringLiteral("APE krótszy niż stopka"));
            if (Bytes::readU32LE(data, end - 12) & 0x80000000u)
                size += 32;
            if (size > end - start)
                throw CleanError::malformed(QStringLiteral("APE dłuższy niż plik"));
            end -= size;
            continue;
        }
        if (!found)
            break;
    }
    if (start >= end)
        throw CleanError::malformed(QStringLiteral("MP3 bez dźwięku"));
    return CleanOutput::Assembled{{CleanOutput::Range{start, end}}};
}

} // namespace plivok::CleanAudio
