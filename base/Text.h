#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <stdexcept>

/// Unicode text as people see it. A "character" here is a user-perceived character (an extended grapheme
/// cluster), so "ą" written as "a" plus a combining ogonek is one character, and a family emoji is one too.
/// Limits in bytes count UTF-8. All functions are pure and may be called from any thread.
namespace plivok::Text {

/// The Unicode library refused an operation; only a broken installation or exhausted memory gets here.
class TextError : public std::runtime_error {
public:
    enum class Reason { unicodeLibrary };
    explicit TextError(Reason reason, const char* what) : std::runtime_error(what), reason_(reason) {}
    [[nodiscard]] Reason reason() const { return reason_; }

private:
    Reason reason_;
};

/// The characters of the text, in order; joined they give the text back.
QStringList graphemes(QStringView text);
qsizetype graphemeCount(QStringView text);

/// At most the first `count` characters of the text.
QString cutToGraphemes(QStringView text, qsizetype count);

/// Whole characters from the start while their UTF-8 total stays at most `bytes`: the first character that
/// would pass the limit and everything after it are left out, so no character is ever split.
QString cutToUtf8(QStringView text, qsizetype bytes);

/// Bytes of the text in UTF-8.
qsizetype utf8Size(QStringView text);

enum class Form { nfc, nfd, nfkc, nfkd };
QString normalized(QStringView text, Form form);

/// True when the texts are canonically equivalent: the same characters, however composed.
bool canonicallyEqual(QStringView a, QStringView b);

/// The Unicode default lower-case mapping, the same in every locale.
QString lowercased(QStringView text);

/// The text through a Unicode transform such as "Any-Latin; Latin-ASCII"; nothing when the transform is
/// unknown or fails.
std::optional<QString> transliterated(QStringView text, QStringView transform);

/// The text without every scalar of the general categories control (Cc), format (Cf), line separator (Zl)
/// and paragraph separator (Zp); everything else stays, in order. Unpaired surrogates go as well: they are
/// no characters at all and cannot be written as UTF-8.
QString removingControlCharacters(QStringView text);

/// True when some scalar is not an ASCII letter, an ASCII digit, "_" or "-"; false for the empty text.
bool hasNonIdentifierCharacters(QStringView text);

/// True for Unicode white space, line breaks and no-break spaces included.
bool isWhitespace(char32_t scalar);

/// True when the character begins with white space.
bool isWhitespace(QStringView character);

/// The text without white space and line breaks at both ends.
QString trimmed(QStringView text);

} // namespace plivok::Text
