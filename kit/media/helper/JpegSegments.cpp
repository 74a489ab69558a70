#include "kit/media/helper/JpegSegments.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>

namespace plivok {

namespace {

// The next `count` bytes of the source, refilled only when it runs dry, as libjpeg's readers do: a
// source that has no more gives the bytes of an end marker.
void take(j_decompress_ptr info, JOCTET* into, size_t count)
{
    jpeg_source_mgr* source = info->src;
    while (count > 0) {
        if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(info)) {
            info->err->msg_code = JERR_CANT_SUSPEND;
            info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
        }
        const size_t step = std::min(count, source->bytes_in_buffer);
        std::memcpy(into, source->next_input_byte, step);
        source->next_input_byte += step;
        source->bytes_in_buffer -= step;
        into += step;
        count -= step;
    }
}

} // namespace

JpegSegments::JpegSegments(jpeg_decompress_struct& info, std::initializer_list<int> markers)
{
    info.client_data = this;
    for (const int marker : markers)
        jpeg_set_marker_processor(&info, marker, &JpegSegments::keep);
}

boolean JpegSegments::keep(j_decompress_ptr info)
{
    auto* self = static_cast<JpegSegments*>(info->client_data);
    JOCTET word[2];
    take(info, word, 2);
    const unsigned declared = unsigned(word[0]) << 8 | word[1];
    // A length too short to count itself holds nothing; reading goes on at the next byte.
    if (declared < 2)
        return TRUE;
    const unsigned length = declared - 2;
    // A large allocation is one of its own, added at the head of the pool's list; a small one looks through
    // every block the pool holds for room, and thousands of segments fill thousands of them.
    auto* segment = static_cast<jpeg_saved_marker_ptr>(
        info->mem->alloc_large(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, sizeof(jpeg_marker_struct) + length));
    segment->next = nullptr;
    segment->marker = UINT8(info->unread_marker);
    segment->original_length = length;
    segment->data_length = length;
    segment->data = reinterpret_cast<JOCTET*>(segment + 1);
    take(info, segment->data, length);
    if (!info->marker_list)
        info->marker_list = segment;
    else
        self->last_->next = segment;
    self->last_ = segment;
    return TRUE;
}

} // namespace plivok
