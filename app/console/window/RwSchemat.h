#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace plivok {

/// Whether the desktop asks for dark colours, after the desktop portal's appearance setting, followed as
/// it changes. Without a portal on the session bus the scheme is light.
class RwSchemat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ciemny READ ciemny NOTIFY changed)

public:
    explicit RwSchemat(QObject* parent = nullptr);

    [[nodiscard]] bool ciemny() const { return ciemny_; }

    /// The portal's "color-scheme" value, however deeply it is wrapped in variants: 1 asks for dark.
    static bool prefersDark(const QVariant& value);

signals:
    void changed();

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void set(bool ciemny);

    bool ciemny_ = false;
};

} // namespace plivok
