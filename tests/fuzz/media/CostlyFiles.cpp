// Files made so that reading them once cost the square of their size or the machine's memory, for the
// tests that guard against it and the benchmark that weighs them.
#include "tests/fuzz/media/MediaSeeds.h"

#include <algorithm>
#include <vector>

namespace plivok::fuzz {

namespace {

QByteArray segment(char marker, const QByteArray& payload)
{
    return QByteArray("\xFF", 1) + marker + be16(quint16(payload.size() + 2)) + payload;
}

QByteArray le32(quint32 value)
{
    QByteArray out;
    Bytes::appendU32(value, out, false);
    return out;
}

// The checksum of an Ogg page: CRC-32 of polynomial 04C11DB7, unreflected, from zero.
quint32 oggChecksum(const QByteArray& page)
{
    quint32 crc = 0;
    for (const char byte : page) {
        crc ^= quint32(quint8(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// One logical Ogg stream of `packets`, each begun on a page of its own and carried on as many as it needs.
QByteArray oggStream(const std::vector<QByteArray>& packets, quint64 samplesPerPacket)
{
    QByteArray file;
    quint32 sequence = 0;
    for (size_t p = 0; p < packets.size(); ++p) {
        QByteArray lacing;
        for (qsizetype left = packets[p].size();; left -= 255) {
            lacing += char(std::min<qsizetype>(left, 255));
            if (left < 255)
                break;
        }
        qsizetype at = 0;
        for (qsizetype first = 0; first < lacing.size(); first += 255) {
            const QByteArray table = lacing.mid(first, 255);
            qsizetype length = 0;
            for (const char value : table)
                length += quint8(value);
            const bool ends = first + table.size() == lacing.size();
            const char type = char((first > 0 ? 1 : 0) | (p == 0 ? 2 : 0) | (ends && p + 1 == packets.size() ? 4 : 0));
            const quint64 granule = ends ? (p < 2 ? 0 : (p - 1) * samplesPerPacket) : ~quint64(0);
            QByteArray page = QByteArray("OggS\0", 5) + type + le32(quint32(granule)) + le32(quint32(granule >> 32));
            page += le32(1) + le32(sequence++) + le32(0) + char(table.size()) + table + packets[p].mid(at, length);
            at += length;
            page.replace(22, 4, le32(oggChecksum(page)));
            file += page;
        }
    }
    return file;
}

// An 8 x 8 grey picture of one block, whose tables each hold one code of one bit, and the end of the file.
QByteArray greyPicture()
{
    const QByteArray oneCode = QByteArray(1, '\1') + QByteArray(15, '\0') + QByteArray(1, '\0');
    QByteArray file = segment('\xDB', QByteArray(1, '\0') + QByteArray(64, '\1'));
    file += segment('\xC0', QByteArray("\x08\0\x08\0\x08\x01\x01\x11\0", 9));
    file += segment('\xC4', QByteArray(1, '\x00') + oneCode) + segment('\xC4', QByteArray(1, '\x10') + oneCode);
    file += segment('\xDA', QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
    return file + QByteArray("\0\xFF\xD9", 3);
}

} // namespace

QByteArray commentsBeforeIndex(int comments)
{
    // The index's segment repeats its identifier to the brim, each comment nearly as far.
    const auto repeated = [](qsizetype length) {
        QByteArray out;
        while (out.size() < length)
            out += QByteArray("MPF\0", 4);
        return out.left(length);
    };
    QByteArray file("\xFF\xD8", 2);
    for (int i = 0; i < comments; ++i)
        file += segment('\xFE', repeated(65533 - 8));
    file += segment('\xE2', repeated(65533));
    return file + greyPicture();
}

QByteArray emptySegments(int segments)
{
    QByteArray file("\xFF\xD8", 2);
    const char kinds[] = {'\xE1', '\xE2', '\xED'};
    for (int i = 0; i < segments; ++i)
        file += segment(kinds[i % 3], {});
    return file + greyPicture();
}

QByteArray framePastTheLimit(bool outOfStep)
{
    constexpr quint16 side = 30000;
    QByteArray data;
    quint32 pending = 0;
    int held = 0, width = 3, widest = 8, next = 6;
    const auto put = [&](int code) {
        pending |= quint32(code) << held;
        for (held += width; held >= 8; held -= 8, pending >>= 8)
            data += char(pending & 0xFF);
        if (next >= widest && code <= 4095)
            widest = 1 << ++width;
    };
    put(4); // clear
    qint64 left = qint64(side) * side;
    while (true) {
        // The run is as long as the longest string the table holds: one shorter than the next code's.
        const qint64 run = std::min<qint64>(next - 5, left);
        put(run == 1 ? 0 : int(run + 4));
        left -= run;
        if (left == 0)
            break;
        if (next >= 4095) {
            put(4);
            next = 6, width = 3, widest = 8;
        } else {
            ++next;
        }
    }
    put(5); // end
    if (held > 0)
        data += char(pending & 0xFF);
    QByteArray file = QByteArray("GIF89a\x40\0\x40\0\x80\0\0", 13) + QByteArray("\0\0\0\xFF\xFF\xFF", 6);
    if (outOfStep)
        file += QByteArray("\x21\xFE\0\0", 4);
    file += QByteArray("\x2C\0\0\0\0", 5) + char(side & 0xFF) + char(side >> 8) + char(side & 0xFF) + char(side >> 8);
    file += QByteArray("\0\x02", 2);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        file += char(block.size()) + block;
    }
    return file + QByteArray("\0\x3B", 2);
}

QByteArray manyTagsOpus(int tags, bool oneName)
{
    // One channel at 48 kHz, and second of silent 20 ms frames.
    std::vector<QByteArray> packets{QByteArray("OpusHead\x01\x01\x38\x01\x80\xBB\0\0\0\0\0", 19)};
    QByteArray comments = QByteArray("OpusTags") + le32(6) + "Maker " + le32(quint32(tags));
    for (int i = 0; i < tags; ++i) {
        const QByteArray tag = oneName ? QByteArray("K=v") : "K" + QByteArray::number(i) + "=v";
        comments += le32(quint32(tag.size())) + tag;
    }
    packets.push_back(comments);
    for (int i = 0; i < 50; ++i)
        packets.push_back(QByteArray("\xF8\xFF\xFE", 3));
    return oggStream(packets, 960);
}

} // namespace plivok::fuzz
