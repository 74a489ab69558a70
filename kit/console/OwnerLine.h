#pragma once

#include <QString>
#include <QStringView>

namespace plivok {

/// The line that the server's owner pastes into a terminal on the server to admit this computer's
/// operator key: `sudo plivok-serwer reruvu wlasciciel KEY 'NAME' 'DEVICE'`, one line with nothing after
/// the last word.
namespace OwnerLine {

/// `text` as one word for an interactive shell, taken exactly as it is: in single quotes, where neither
/// `$`, a backtick, a backslash nor history's `!` means anything, a single quote written '\''. A text
/// holding a line break or another control character is written $'…' with those characters, the quote,
/// the backslash and `!` as octal escapes, so that the line stays one line and nothing in it is expanded.
[[nodiscard]] QString shellWord(QStringView text);

/// The first blank-separated piece of the user's full name; "Ty" when it has none.
[[nodiscard]] QString firstName(QStringView fullName);

/// The whole line for a key given as the server's command line takes it (base64url without padding).
/// An empty computer name is written "komputer".
[[nodiscard]] QString line(QStringView keyText, QStringView fullName, QStringView computerName);

} // namespace OwnerLine

} // namespace plivok
