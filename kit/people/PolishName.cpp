/*
 * Picks the case form of a name by its ending and puts it into ready sentences. The sentence
 * methods ask NameInSentence for the name, which hands over to PolishName only while the language
 * is Polish and otherwise just trims. Both case methods trim first and then ask isDeclinable,
 * because they cut whole characters off the end and rely on a final a.
 */
#include "kit/people/PolishName.h"

#include "base/Language.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <unicode/uchar.h>

#include <array>

namespace plivok {

namespace {

bool isLetter(const QString& character)
{
    // A letter with its combining marks is one character; the first scalar decides.
    const char32_t first = character.toUcs4().value(0);
    return u_hasBinaryProperty(UChar32(first), UCHAR_ALPHABETIC);
}

/// The name without its last character, as written.
QString stem(const QStringList& characters)
{
    return characters.mid(0, characters.size() - 1).join(QString{});
}

} // namespace

bool PolishName::isDeclinable(QStringView trimmed)
{
    const QStringList characters = Text::graphemes(trimmed);
    if (characters.size() < 2 || characters.last() != u"a")
        return false;
    return std::ranges::all_of(characters, isLetter);
}

QString PolishName::genitive(QStringView name)
{
    const QString trimmed = Text::trimmed(name);
    if (!isDeclinable(trimmed))
        return QStringLiteral("osoby ") + trimmed;
    const QStringList characters = Text::graphemes(trimmed);
    QString base = stem(characters);
    // Endings are compared in lower case, but the result is cut from the trimmed name, so its
    // capitals survive.
    const QString lower = Text::lowercased(trimmed);
    // Must run before the ia rule below: Kasia gives Kasi here, where that rule would give Kasii.
    for (const char16_t* soft : {u"dzia", u"cia", u"sia", u"zia", u"nia"})
        if (lower.endsWith(QStringView(soft)))
            return base;
    // The j goes as well: Maja is cut to Maj, then to Ma, and becomes Mai.
    if (lower.endsWith(u"ja"))
        return stem(Text::graphemes(base)) + u'i';
    // Maria gives Marii, Ola gives Oli and Kinga gives Kingi; what is left takes y, as Anna gives
    // Anny.
    if (lower.endsWith(u"ia") || lower.endsWith(u"la") || lower.endsWith(u"ka") || lower.endsWith(u"ga"))
        return base + u'i';
    return base + u'y';
}

QString PolishName::instrumental(QStringView name)
{
    const QString trimmed = Text::trimmed(name);
    if (!isDeclinable(trimmed))
        return QStringLiteral("osobą ") + trimmed;
    return stem(Text::graphemes(trimmed)) + u'\u0105';
}

QString PolishName::numberChanged(QStringView name)
{
    return tx("Numer %@ się zmienił. Sprawdź go z %@, zanim cokolwiek wyślesz.", NameInSentence::genitive(name),
              NameInSentence::instrumental(name));
}

QString PolishName::notSamePerson(QStringView handle, QStringView name)
{
    return tx("@%@ należała do %@ z Twojej listy. Teraz ma ją ktoś inny.", handle.toString(),
              NameInSentence::genitive(name));
}

QString NameInSentence::genitive(QStringView name)
{
    if (Language::current() == Language::pl)
        return PolishName::genitive(name);
    return Text::trimmed(name);
}

QString NameInSentence::instrumental(QStringView name)
{
    if (Language::current() == Language::pl)
        return PolishName::instrumental(name);
    return Text::trimmed(name);
}

} // namespace plivok
