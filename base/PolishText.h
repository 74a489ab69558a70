#pragma once

#include <QString>

/// Polish typesetting: a one-letter word ("a", "i", "o", "u", "w", "z") may not end a line, so it is bound to
/// the word after it before the text reaches a wrapping label.
namespace plivok::PolishText {

/// In Polish, the plain space after every standalone one-letter word becomes a no-break space (U+00A0); the
/// letter stands alone when it opens the text or follows white space or one of ( „ " '. Nothing else changes,
/// and an English interface gets the text as it came.
QString typeset(const QString& text);

} // namespace plivok::PolishText
