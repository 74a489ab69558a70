#include "app/ui/Texts.h"

#include "base/PolishText.h"
#include "base/Strings.h"

namespace plivok {

Texts::Texts(QObject* parent) : QObject(parent) {}

QString Texts::tx(const QString& key) const
{
    return Strings::lookup(key, {});
}

QString Texts::tx(const QString& key, const QVariant& first) const
{
    return Strings::lookup(key, {first});
}

QString Texts::tx(const QString& key, const QVariant& first, const QVariant& second) const
{
    return Strings::lookup(key, {first, second});
}

QString Texts::tx(const QString& key, const QVariant& first, const QVariant& second, const QVariant& third) const
{
    return Strings::lookup(key, {first, second, third});
}

QString Texts::typeset(const QString& text) const
{
    return PolishText::typeset(text);
}

} // namespace plivok
