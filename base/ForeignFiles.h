#pragma once

#include "base/Await.h"

#include <QThreadPool>

namespace plivok {

/// Where files that other programs own are read: a coding tool's records, a file manager's pictures.
/// Such a read may never end (a pipe in the file's place), so nothing waits for this pool at the quit,
/// and what runs here owns all it uses.
inline QThreadPool* foreignFiles()
{
    static QThreadPool* pool = keptPool(QStringLiteral("foreign files"), 2);
    return pool;
}

} // namespace plivok
