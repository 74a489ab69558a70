#pragma once

#include <zip.h>

namespace plivok {

/// The functions of libzip that packing a folder calls, from the library opened at the first packing:
/// a start of the program that sends no folder never loads it.
struct ZipLibrary {
    /// libzip, opened once for the process. Throws LibraryError when it cannot be; the next call tries again.
    [[nodiscard]] static const ZipLibrary& get();

    decltype(&::zip_open) open;
    decltype(&::zip_discard) discard;
    decltype(&::zip_close) close;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_dir_add) dir_add;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_file_set_external_attributes) file_set_external_attributes;
    decltype(&::zip_set_file_compression) set_file_compression;
    decltype(&::zip_source_buffer) source_buffer;
    decltype(&::zip_source_function) source_function;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_register_progress_callback_with_state) register_progress_callback_with_state;
    decltype(&::zip_register_cancel_callback_with_state) register_cancel_callback_with_state;
};

} // namespace plivok
