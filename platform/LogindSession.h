#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace plivok {

/// Follows one Boolean property of this process's logind session (found from XDG_SESSION_ID, else by
/// asking logind): `changed` gets its value once read, and again at every change the session announces.
/// Lives on the thread that made it.
class LogindSessionFlag final : public QObject {
    Q_OBJECT
public:
    /// `unknown` is called when logind does not know this process's session.
    LogindSessionFlag(QDBusConnection bus, QString property, std::function<void(bool)> changed,
                      std::function<void()> unknown, QObject* parent = nullptr);

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void watch(const QString& path);
    void read();

    QDBusConnection bus_;
    QString property_;
    std::function<void(bool)> changed_;
    QString path_;
};

} // namespace plivok
