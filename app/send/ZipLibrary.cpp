/*
 * Binds the libzip functions at run time into one table of pointers shared by the whole process.
 */
#include "app/send/ZipLibrary.h"

#include "platform/SharedLibrary.h"

namespace plivok {

const ZipLibrary& ZipLibrary::get()
{
    // The language runs this initialiser once even when threads race for it, and callers see the
    // table only after it is filled. An exception leaves it uninitialised, so the next call runs
    // it again.
    static const ZipLibrary zip = [] {
        const SharedLibrary library{"libzip.so.4"};
        ZipLibrary bound{};
        library.bind(bound.open, "zip_open");
        library.bind(bound.discard, "zip_discard");
        library.bind(bound.close, "zip_close");
        library.bind(bound.strerror, "zip_strerror");
        library.bind(bound.dir_add, "zip_dir_add");
        library.bind(bound.file_add, "zip_file_add");
        library.bind(bound.file_set_external_attributes, "zip_file_set_external_attributes");
        library.bind(bound.set_file_compression, "zip_set_file_compression");
        library.bind(bound.source_buffer, "zip_source_buffer");
        library.bind(bound.source_function, "zip_source_function");
        library.bind(bound.source_free, "zip_source_free");
        library.bind(bound.register_progress_callback_with_state, "zip_register_progress_callback_with_state");
        library.bind(bound.register_cancel_callback_with_state, "zip_register_cancel_callback_with_state");
        return bound;
    }();
    return zip;
}

} // namespace plivok
