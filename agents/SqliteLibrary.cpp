/*
 * Binds the SQLite calls the program needs from the system's shared library into one table of
 * function pointers, built at first use and shared by the whole process.
 */
#include "agents/SqliteLibrary.h"

#include "platform/SharedLibrary.h"

namespace plivok {

const SqliteLibrary& SqliteLibrary::get()
{
    // A throw while binding leaves this static uninitialised, which is why a later call runs the
    // lambda again.
    static const SqliteLibrary sqlite = [] {
        const SharedLibrary library{"libsqlite3.so.0"};
        SqliteLibrary bound{};
        library.bind(bound.open_v2, "sqlite3_open_v2");
        library.bind(bound.close, "sqlite3_close");
        library.bind(bound.prepare_v2, "sqlite3_prepare_v2");
        library.bind(bound.step, "sqlite3_step");
        library.bind(bound.column_type, "sqlite3_column_type");
        library.bind(bound.column_text, "sqlite3_column_text");
        library.bind(bound.column_bytes, "sqlite3_column_bytes");
        library.bind(bound.column_int64, "sqlite3_column_int64");
        library.bind(bound.finalize, "sqlite3_finalize");
        return bound;
    }();
    return sqlite;
}

} // namespace plivok
