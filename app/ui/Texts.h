#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// The interface's texts for QML: `Texts.tx("Kopiuj do schowka")`, `Texts.tx("%lld rzeczy", count)`.
/// Keys are the Polish texts of the string tables; values go in once, so a name holding "%@" or "%1"
/// stays as it is. What comes back is plain text, for labels that never read markup.
class Texts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Texts(QObject* parent = nullptr);

    Q_INVOKABLE QString tx(const QString& key) const;
    Q_INVOKABLE QString tx(const QString& key, const QVariant& first) const;
    Q_INVOKABLE QString tx(const QString& key, const QVariant& first, const QVariant& second) const;
    Q_INVOKABLE QString tx(const QString& key, const QVariant& first, const QVariant& second,
                           const QVariant& third) const;
    /// Polish line breaking for a wrapping label: a one-letter word never ends a line.
    Q_INVOKABLE QString typeset(const QString& text) const;
};

} // namespace plivok
