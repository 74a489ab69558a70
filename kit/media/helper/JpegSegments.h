#pragma once

#include <cstdio>

#include <jpeglib.h>

#include <initializer_list>

namespace plivok {

/// Has a decompress structure keep each segment of the given kinds whole on its `marker_list`, in the
/// order of the file, as jpeg_save_markers with the longest length does. libjpeg's own saver walks the
/// list to its end for every segment it adds, so a file of many small segments costs the square of
/// their number; this one holds the last and adds each in constant time. It must outlive the reading of
/// the header, and it takes the structure's `client_data`.
class JpegSegments {
public:
    JpegSegments(jpeg_decompress_struct& info, std::initializer_list<int> markers);
    JpegSegments(const JpegSegments&) = delete;
    JpegSegments& operator=(const JpegSegments&) = delete;

private:
    static boolean keep(j_decompress_ptr info);

    jpeg_saved_marker_ptr last_ = nullptr;
};

} // namespace plivok
