#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace plivok {

/// The desktop's keyring as the Secret Service speaks it on the session bus, in memory: one unlocked
/// collection that is also the default one, plain sessions only, no prompts. Every answer leaves after
/// `delay`, and answers to calls made meanwhile are not held up by one another.
class StandInKeyring final : public QDBusVirtualObject {
public:
    static constexpr auto root = "/org/freedesktop/secrets";

    StandInKeyring(QDBusConnection bus, std::chrono::milliseconds delay);

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    [[nodiscard]] QString introspect(const QString& path) const override;

private:
    struct Item {
        QString path;
        QMap<QString, QString> attributes;
        QString label;
        QByteArray secret;
        QString contentType;
        std::uint64_t created = 0;
    };

    [[nodiscard]] QDBusMessage answer(const QDBusMessage& message);
    [[nodiscard]] QDBusMessage properties(const QDBusMessage& message);
    [[nodiscard]] QVariantMap propertiesOf(const QString& path, const QString& interface) const;
    [[nodiscard]] QList<QDBusObjectPath> matching(const QMap<QString, QString>& attributes) const;
    [[nodiscard]] Item* item(const QString& path);

    QDBusConnection bus_;
    std::chrono::milliseconds delay_;
    std::vector<Item> items_;
    int made_ = 0;
    int sessions_ = 0;
};

} // namespace plivok
