/*
 * Builds the command line: line() joins its parts with blanks, and shellWord() quotes the free
 * texts, in a style chosen by whether they hold control characters.
 */
#include "kit/console/OwnerLine.h"

#include <algorithm>

namespace plivok::OwnerLine {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

QString octal(char16_t c)
{
    // Three digits keep a following digit apart: a line break before 7 gives \0127, read as \012
    // and then 7.
    return QStringLiteral("\\%1").arg(int(c), 3, 8, QChar(u'0'));
}

} // namespace

QString shellWord(QStringView text)
{
    QString word;
    // Empty text goes this way too and becomes '', which the shell still counts as a word.
    if (std::ranges::none_of(text, [](QChar c) { return isControl(c.unicode()); })) {
        word += u'\'';
        for (const QChar c : text) {
            if (c == u'\'')
                word += QStringLiteral("'\\''");
            else
                word += c;
        }
        word += u'\'';
        return word;
    }
    word += QStringLiteral("$'");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isControl(u) || u == u'\'' || u == u'\\' || u == u'!')
            word += octal(u);
        else
            word += c;
    }
    word += u'\'';
    return word;
}

QString firstName(QStringView fullName)
{
    for (const auto piece : fullName.tokenize(u' ', Qt::SkipEmptyParts))
        return piece.toString();
    return QStringLiteral("Ty");
}

QString line(QStringView keyText, QStringView fullName, QStringView computerName)
{
    const QString computer = computerName.isEmpty() ? QStringLiteral("komputer") : computerName.toString();
    // The key goes in unquoted, as base64url has no character special to a shell.
    return QStringLiteral("sudo plivok-serwer reruvu wlasciciel ") + keyText.toString() + u' '
           + shellWord(firstName(fullName)) + u' ' + shellWord(computer);
}

} // namespace plivok::OwnerLine
