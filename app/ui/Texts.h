#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// The interface's texts for QML. Every component can call `tx("Kopiuj do schowka")` or
/// `tx("%lld rzeczy", count)`, as C++ calls tx; keys are the Polish texts of the string tables, and
/// values go in once, so a name holding "%@" or "%1" stays as it is. What comes back is plain text,
/// for labels that never read markup.
class Texts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// "pl" or "en": the language the texts are shown in.
    Q_PROPERTY(QString language READ language CONSTANT)

public:
    explicit Texts(QObject* parent = nullptr);

    [[nodiscard]] QString language() const;

    /// The text of `key` with `args` in its placeholders. QML calls it as the global `tx(key, ...)`.
    Q_INVOKABLE QString lookup(const QString& key, const QVariantList& args) const;
    /// Polish line breaking for a wrapping label: a one-letter word never ends a line.
    Q_INVOKABLE QString typeset(const QString& text) const;
};

} // namespace plivok
