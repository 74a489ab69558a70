/*
 * Forwards QML's calls to Language, Strings and PolishText and keeps no state.
 */
#include "app/ui/Texts.h"

#include "base/Language.h"
#include "base/PolishText.h"
#include "base/Strings.h"

namespace plivok {

Texts::Texts(QObject* parent) : QObject(parent) {}

QString Texts::language() const
{
    // The property is declared constant, so QML bindings are not told if this value changes.
    return Language::current().rawValue();
}

QString Texts::lookup(const QString& key, const QVariantList& args) const
{
    return Strings::lookup(key, args);
}

QString Texts::typeset(const QString& text) const
{
    return PolishText::typeset(text);
}

} // namespace plivok
