#pragma once

#include <QByteArray>
#include <QString>

namespace plivok {

/// The hash that links an audit-log entry to the one before it: SHA-256, in lowercase hexadecimal, over
/// the label, the previous entry's hash and the entry's content exactly as the server sent them.
[[nodiscard]] QString reruvuLogHash(const QString& previous, const QString& content);

/// The bytes that the server signs for an entry: the label and the entry's hash as its 64 characters.
[[nodiscard]] QByteArray reruvuEntryStatement(const QString& entryHash);

} // namespace plivok
