#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace plivok::SessionText {

/// The text split at every Unicode line break (CR LF counting as one), empty lines left out.
[[nodiscard]] QStringList lines(QStringView text);

/// The text without tabs and Unicode space separators at either end; line breaks stay.
[[nodiscard]] QString trimmedBlanks(QStringView text);

/// A session's title from its prompt: the first non-empty line without control characters and leading
/// dashes, at most 48 characters ("…" ending a shortened one); "Z iPhone'a" when nothing is left.
[[nodiscard]] QString sessionName(QStringView prompt);

/// The prompt as the tool receives it: unchanged without attachments, else followed by their paths.
[[nodiscard]] QString promptWithAttachments(const QString& prompt,
                                            const std::vector<std::filesystem::path>& attachments);

/// A tool's terminal output without escape sequences: cursor moves and erases become line breaks,
/// titles, links and colours leave nothing.
[[nodiscard]] QString stripTerminalCodes(QString output);

} // namespace plivok::SessionText

namespace plivok::SessionText {

/// The canonical 8-4-4-4-12 hexadecimal form of a UUID, either case, no braces.
[[nodiscard]] bool isUUID(QStringView text);

} // namespace plivok::SessionText
