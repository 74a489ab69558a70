#pragma once

#include <sqlite3.h>

namespace plivok {

/// The functions of SQLite that reading Codex's thread database calls, from the library opened when
/// that database is first read: a start of the program that never looks at it never loads it.
struct SqliteLibrary {
    /// SQLite, opened once for the process. Throws LibraryError when it cannot be; the next call tries again.
    [[nodiscard]] static const SqliteLibrary& get();

    decltype(&::sqlite3_open_v2) open_v2;
    decltype(&::sqlite3_close) close;
    decltype(&::sqlite3_prepare_v2) prepare_v2;
    decltype(&::sqlite3_step) step;
    decltype(&::sqlite3_column_type) column_type;
    decltype(&::sqlite3_column_text) column_text;
    decltype(&::sqlite3_column_bytes) column_bytes;
    decltype(&::sqlite3_column_int64) column_int64;
    decltype(&::sqlite3_finalize) finalize;
};

} // namespace plivok
