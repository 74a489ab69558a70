#pragma once

#include "kit/media/helper/LateLibrary.h"

#include <libheif/heif.h>

namespace plivok {

/// libheif, opened at the first HEIF file: loaded, it and the decoders it brings set themselves up, which
/// cost every start of the helper more than cleaning a photo. One set for every file that calls it.
[[nodiscard]] const LateLibraries& heifLibraries();

// The functions of it that the helper calls, standing in for the library's own.
inline PLIVOK_LATE(heifLibraries(), heif_check_filetype);
inline PLIVOK_LATE(heifLibraries(), heif_context_alloc);
inline PLIVOK_LATE(heifLibraries(), heif_context_free);
inline PLIVOK_LATE(heifLibraries(), heif_context_get_image_handle);
inline PLIVOK_LATE(heifLibraries(), heif_context_get_list_of_top_level_image_IDs);
inline PLIVOK_LATE(heifLibraries(), heif_context_get_number_of_top_level_images);
inline PLIVOK_LATE(heifLibraries(), heif_context_get_primary_image_handle);
inline PLIVOK_LATE(heifLibraries(), heif_context_read_from_file);
inline PLIVOK_LATE(heifLibraries(), heif_decode_image);
inline PLIVOK_LATE(heifLibraries(), heif_get_file_mime_type);
inline PLIVOK_LATE(heifLibraries(), heif_image_get_height);
inline PLIVOK_LATE(heifLibraries(), heif_image_get_plane_readonly);
inline PLIVOK_LATE(heifLibraries(), heif_image_get_width);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_color_profile_type);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_height);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_list_of_metadata_block_IDs);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_metadata);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_metadata_content_type);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_metadata_size);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_metadata_type);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_number_of_metadata_blocks);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_raw_color_profile);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_raw_color_profile_size);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_get_width);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_is_primary_image);
inline PLIVOK_LATE(heifLibraries(), heif_image_handle_release);
inline PLIVOK_LATE(heifLibraries(), heif_image_release);

} // namespace plivok
