#include "kit/media/helper/ImageFormats.h"

#include "kit/media/CleanJPEG.h"
#include "kit/media/ExifMinimal.h"
#include "kit/media/XMPFilter.h"
#include "kit/media/helper/JpegFailure.h"
#include "kit/media/helper/JpegSegments.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <utility>

namespace plivok {

namespace {

constexpr std::string_view xmpIdentifier{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view mpfIdentifier{"MPF\0", 4};
constexpr std::string_view gainMapIdentifier{"urn:iso:std:iso:ts:21496:-1\0", 28};

struct CodedCopy {
    QByteArray bytes;
    QByteArray mpf; ///< the payload of the first multi-picture segment of the source, when one was kept
};

// The DCT coefficients are carried over untouched, so the copy decodes to exactly the same pixels. With
// `pictureSegments`, the multi-picture segments and the gain map's own metadata segments come along as
// they are, after the given Exif, profile and XMP packet.
std::optional<CodedCopy> coefficientCopy(std::span<const uint8_t> bytes, const QByteArray& exif, const QByteArray& icc,
                                         const QByteArray& xmp, bool pictureSegments)
{
    jpeg_decompress_struct in{};
    jpeg_compress_struct to{};
    JpegFailure failure{};
    in.err = failure.quiet();
    to.err = in.err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&to);
        jpeg_destroy_decompress(&in);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_decompress(&in);
    jpeg_create_compress(&to);
    jpeg_mem_src(&in, bytes.data(), static_cast<unsigned long>(bytes.size()));
    std::optional<JpegSegments> segments;
    if (pictureSegments)
        segments.emplace(in, std::initializer_list<int>{JPEG_APP0 + 2});
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    jpeg_copy_critical_parameters(&in, &to);
    to.optimize_coding = TRUE;
    jpeg_mem_dest(&to, &buffer, &size);
    jpeg_write_coefficients(&to, coefficients);
    const auto write = [&](int marker, const QByteArray& payload) {
        jpeg_write_marker(&to, marker, reinterpret_cast<const JOCTET*>(payload.constData()), unsigned(payload.size()));
    };
    if (!exif.isEmpty())
        write(JPEG_APP0 + 1, QByteArray("Exif\0\0", 6) + exif);
    if (!icc.isEmpty())
        jpeg_write_icc_profile(&to, reinterpret_cast<const JOCTET*>(icc.constData()), unsigned(icc.size()));
    if (!xmp.isEmpty() && xmp.size() + xmpIdentifier.size() <= 65533)
        write(JPEG_APP0 + 1, QByteArray(xmpIdentifier.data(), xmpIdentifier.size()) + xmp);
    CodedCopy copy;
    for (auto* marker = in.marker_list; marker; marker = marker->next) {
        const QByteArray payload(reinterpret_cast<const char*>(marker->data), qsizetype(marker->data_length));
        const bool mpf = payload.startsWith(QByteArrayView(mpfIdentifier.data(), mpfIdentifier.size()));
        if (mpf || payload.startsWith(QByteArrayView(gainMapIdentifier.data(), gainMapIdentifier.size())))
            write(marker->marker, payload);
        if (mpf && copy.mpf.isEmpty())
            copy.mpf = payload;
    }
    jpeg_finish_compress(&to);
    jpeg_finish_decompress(&in);
    jpeg_destroy_compress(&to);
    jpeg_destroy_decompress(&in);
    copy.bytes = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return copy;
}

} // namespace

bool copyJPEG(std::span<const uint8_t> bytes, const QByteArray& exif, const QByteArray& icc,
              const std::filesystem::path& out)
{
    const auto copy = coefficientCopy(bytes, exif, icc, {}, false);
    if (copy)
        writeFileSynced(out, copy->bytes);
    return copy.has_value();
}

namespace {

/// What of an image's XMP packet may stay: only what describes the picture, its gain map among it.
QByteArray keptXMP(const QByteArray& packet)
{
    if (packet.isEmpty())
        return {};
    auto outcome = XMPFilter::filter(view(packet));
    switch (outcome.kind) {
    case XMPFilter::Outcome::Kind::unchanged:
        return packet;
    case XMPFilter::Outcome::Kind::rewritten:
        return std::move(outcome.bytes);
    case XMPFilter::Outcome::Kind::removed:
        break;
    }
    return {};
}

/// The packet's container directory with each later image's length, as it was in the source, changed to
/// its length in the copy; the images follow one another in the order of the directory.
QByteArray withItemLengths(QByteArray packet, const std::vector<std::pair<std::int64_t, std::int64_t>>& lengths)
{
    if (!packet.contains("http://ns.google.com/photos/1.0/container/item/"))
        return packet;
    qsizetype from = 0;
    for (const auto& [was, now] : lengths) {
        qsizetype at = -1;
        qsizetype digits = 0;
        for (const char quote : {'"', '\''}) {
            const QByteArray attribute = ":Length=" + QByteArray(1, quote) + QByteArray::number(was) + quote;
            const auto found = packet.indexOf(attribute, from);
            if (found >= 0 && (at < 0 || found < at)) {
                at = found + 9;
                digits = attribute.size() - 10;
            }
        }
        if (at < 0)
            continue;
        const QByteArray value = QByteArray::number(now);
        packet.replace(at, digits, value);
        from = at + value.size();
    }
    return packet;
}

/// Rewrites a multi-picture index (a segment's payload, after its identifier) so that its entries give
/// `places`: each image's offset from the index's header and its size. False when it cannot be read or
/// lists another number of images.
bool placeImages(QByteArray& index, const std::vector<CleanJPEG::MPFEntry>& places)
{
    const auto bytes = view(index);
    const bool bigEndian = Bytes::hasBytes(bytes, std::string_view{"MM\0*", 4}, 0);
    if (!bigEndian && !Bytes::hasBytes(bytes, std::string_view{"II*\0", 4}, 0))
        return false;
    const auto entries = ExifMinimal::readIFD(bytes, Bytes::readU32(bytes, 4, bigEndian), 0, bigEndian);
    const auto list = std::ranges::find(entries, std::uint16_t(0xB002), &ExifMinimal::Entry::tag);
    if (list == entries.end() || list->value.size() / 16 != qsizetype(places.size()))
        return false;
    // The entry's value is a view into the index itself, so where it lies is known.
    const auto at = list->value.constData() - index.constData();
    for (size_t i = 0; i < places.size(); ++i) {
        if (places[i].offset > 0xFFFFFFFF || places[i].size > 0xFFFFFFFF)
            return false;
        QByteArray size, offset;
        Bytes::appendU32(std::uint32_t(places[i].size), size, bigEndian);
        Bytes::appendU32(std::uint32_t(places[i].offset), offset, bigEndian);
        index.replace(at + qsizetype(16 * i) + 4, 4, size);
        index.replace(at + qsizetype(16 * i) + 8, 4, offset);
    }
    return true;
}

} // namespace

/// A multi-picture JPEG (a photo and its gain map, say) copied image by image without recompressing any,
/// each under the segments the cleaner keeps in place, and joined again behind a multi-picture index that
/// points at the copies. The primary image alone carries `exif`. Every image the index lists must be whole
/// and copied, or there is no copy.
bool copyJPEGImages(const ImageSource& source, std::span<const uint8_t> bytes, const QByteArray& exif,
                    const std::filesystem::path& out)
{
    // The header of the index, which its offsets count from, found from the primary image's own segment.
    const auto header = ImageCodecs::jpegIndexAt(bytes);
    if (!header)
        return false;
    const std::int64_t indexAt = *header;
    const auto entries = CleanJPEG::mpfEntries(bytes, indexAt);
    if (entries.size() != source.images.size())
        return false;

    std::vector<QByteArray> later;
    std::vector<std::pair<std::int64_t, std::int64_t>> lengths;
    for (size_t i = 1; i < entries.size(); ++i) {
        const std::int64_t start = indexAt + entries[i].offset;
        if (entries[i].size <= 0 || start <= indexAt || start > std::int64_t(bytes.size()) - entries[i].size)
            return false;
        const auto image = bytes.subspan(size_t(start), size_t(entries[i].size));
        if (!ImageCodecs::jpegCodedWhole(image))
            return false;
        auto copy = coefficientCopy(image, {}, source.images[i].icc, keptXMP(source.images[i].xmp), true);
        if (!copy)
            return false;
        lengths.emplace_back(entries[i].size, copy->bytes.size());
        later.push_back(std::move(copy->bytes));
    }
    const auto primary = coefficientCopy(bytes, exif, source.images.front().icc,
                                         withItemLengths(keptXMP(source.images.front().xmp), lengths), true);
    if (!primary || primary->mpf.isEmpty())
        return false;
    // The copied index has the length it had, so the primary image keeps its size while it is rewritten.
    const auto copiedHeader = ImageCodecs::jpegIndexAt(view(primary->bytes));
    if (!copiedHeader)
        return false;
    const std::int64_t copiedIndex = *copiedHeader;
    std::vector<CleanJPEG::MPFEntry> places{{0, primary->bytes.size()}};
    std::int64_t end = primary->bytes.size();
    for (const QByteArray& image : later) {
        places.push_back({end - copiedIndex, image.size()});
        end += image.size();
    }
    QByteArray index = primary->mpf.mid(4);
    if (!placeImages(index, places))
        return false;
    QByteArray joined = primary->bytes;
    joined.replace(copiedIndex, index.size(), index);
    for (const QByteArray& image : later)
        joined += image;
    writeFileSynced(out, joined);
    return true;
}

namespace {

/// Hands libjpeg the whole file at once and notes where it asks for more: past the end, it gets an end
/// marker, as its own memory source gives one.
struct WatchedSource {
    jpeg_source_mgr manager{};
    bool ranOut = false;
    JDIMENSION ranOutAt = 0; ///< the row of blocks being read when it did

    WatchedSource(std::span<const uint8_t> bytes)
    {
        manager.next_input_byte = bytes.data();
        manager.bytes_in_buffer = bytes.size();
        manager.init_source = [](j_decompress_ptr) {};
        manager.term_source = [](j_decompress_ptr) {};
        manager.resync_to_restart = jpeg_resync_to_restart;
        manager.fill_input_buffer = [](j_decompress_ptr in) -> boolean {
            static const JOCTET end[] = {0xFF, JPEG_EOI};
            auto* self = reinterpret_cast<WatchedSource*>(in->src);
            if (!std::exchange(self->ranOut, true))
                self->ranOutAt = in->input_iMCU_row;
            in->src->next_input_byte = end;
            in->src->bytes_in_buffer = sizeof end;
            return TRUE;
        };
        manager.skip_input_data = [](j_decompress_ptr in, long count) {
            while (count > long(in->src->bytes_in_buffer)) {
                count -= long(in->src->bytes_in_buffer);
                in->src->fill_input_buffer(in);
            }
            in->src->next_input_byte += count;
            in->src->bytes_in_buffer -= size_t(count);
        };
    }
};

/// Whether any block of the picture's last group of blocks holds a coefficient. Once the coded data ends,
/// the decoder leaves every later block empty.
bool lastBlocksHoldData(jpeg_decompress_struct& in, jvirt_barray_ptr* coefficients)
{
    for (int c = 0; c < in.num_components; ++c) {
        const jpeg_component_info& component = in.comp_info[c];
        const auto rows = JDIMENSION((component.height_in_blocks + component.v_samp_factor - 1)
                                     / component.v_samp_factor * component.v_samp_factor);
        const auto columns = JDIMENSION((component.width_in_blocks + component.h_samp_factor - 1)
                                        / component.h_samp_factor * component.h_samp_factor);
        JBLOCKARRAY row =
            in.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&in), coefficients[c], rows - 1, 1, FALSE);
        const JCOEF* block = row[0][columns - 1];
        if (std::any_of(block, block + DCTSIZE2, [](JCOEF k) { return k != 0; }))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::int64_t> ImageCodecs::jpegIndexAt(std::span<const uint8_t> bytes)
{
    // Stray bytes between segments are stepped over up to the next 0xFF, as libjpeg steps over them.
    size_t p = 2;
    while (p < bytes.size()) {
        const auto* found = static_cast<const uint8_t*>(std::memchr(bytes.data() + p, 0xFF, bytes.size() - p));
        if (!found)
            return std::nullopt;
        p = size_t(found - bytes.data());
        while (p + 1 < bytes.size() && bytes[p + 1] == 0xFF)
            ++p;
        if (p + 1 >= bytes.size())
            return std::nullopt;
        const uint8_t marker = bytes[p + 1];
        if (marker == JPEG_EOI || marker == 0xDA)
            return std::nullopt;
        if (marker == 0x01 || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD8)) {
            p += 2;
            continue;
        }
        if (p + 4 > bytes.size())
            return std::nullopt;
        const size_t length = size_t(bytes[p + 2]) << 8 | bytes[p + 3];
        if (marker == JPEG_APP0 + 2 && length >= 2 + mpfIdentifier.size()
            && p + 4 + mpfIdentifier.size() <= bytes.size()
            && std::memcmp(bytes.data() + p + 4, mpfIdentifier.data(), mpfIdentifier.size()) == 0)
            return std::int64_t(p + 4 + mpfIdentifier.size());
        p += 2 + std::max<size_t>(length, 2);
    }
    return std::nullopt;
}

bool ImageCodecs::jpegCodedWhole(std::span<const uint8_t> bytes)
{
    jpeg_decompress_struct in{};
    JpegFailure failure{};
    in.err = failure.quiet();
    WatchedSource source(bytes);
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&in);
        return false;
    }
    jpeg_create_decompress(&in);
    in.src = &source.manager;
    jpeg_read_header(&in, TRUE);
    if (!fitsInMemory(in.image_width, in.image_height)) {
        jpeg_destroy_decompress(&in);
        return false;
    }
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    // A picture coded in several scans is filled in scan after scan, so where the data ended says nothing
    // of what is missing: such a file must end whole.
    const bool whole = !source.ranOut
                       || (!in.progressive_mode && in.comps_in_scan == in.num_components
                           && source.ranOutAt + 1 >= in.total_iMCU_rows && lastBlocksHoldData(in, coefficients));
    jpeg_destroy_decompress(&in);
    return whole;
}

} // namespace plivok
