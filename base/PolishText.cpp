#include "base/PolishText.h"

#include "base/Language.h"
#include "base/Text.h"

namespace plivok::PolishText {

namespace {

bool isOneLetterWord(const QString& character)
{
    static constexpr QStringView letters = u"aiouwzAIOUWZ";
    return character.size() == 1 && letters.contains(character.front());
}

bool isOpener(const QString& character)
{
    static constexpr QStringView openers = u"(\u201E\"'";
    return character.size() == 1 && openers.contains(character.front());
}

} // namespace

QString typeset(const QString& text)
{
    if (Language::current() == Language::en)
        return text;
    auto characters = Text::graphemes(text);
    // Forwards and in place, so a no-break space just placed counts as white space before the next letter and
    // chains such as "a i w domu" hold together.
    for (qsizetype i = 1; i < characters.size(); ++i) {
        if (characters[i] != u" " || !isOneLetterWord(characters[i - 1]))
            continue;
        if (i == 1 || Text::isWhitespace(characters[i - 2]) || isOpener(characters[i - 2]))
            characters[i] = QString(QChar(0x00A0));
    }
    return characters.join(QString());
}

} // namespace plivok::PolishText
