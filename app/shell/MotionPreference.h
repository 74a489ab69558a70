#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>

#include <filesystem>
#include <optional>

class QDBusVariant;

namespace plivok {

/// Whether the owner asked the desktop for less motion: the desktop's settings portal once it has
/// answered, else the toolkit setting that desktops write for it. The portal is asked once and then
/// tells of every change; the toolkit's small files are read again at every question. So a change
/// made while the program runs holds from the next animation on. Main thread.
class MotionPreference final : public QObject {
    Q_OBJECT

public:
    /// `configHome` is the XDG config folder; `bus` the session bus where the portal lives.
    explicit MotionPreference(std::filesystem::path configHome, QDBusConnection bus = QDBusConnection::sessionBus());

    [[nodiscard]] bool reduced() const;
    /// What a toolkit `settings.ini` says of animations: true when it turns them off.
    [[nodiscard]] static std::optional<bool> reducedIn(const QByteArray& settings);

private slots:
    void portalChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    std::filesystem::path configHome_;
    std::optional<bool> portal_;
};

} // namespace plivok
