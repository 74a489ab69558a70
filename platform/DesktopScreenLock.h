#pragma once

#include "platform/LogindSession.h"
#include "platform/ScreenLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

namespace plivok {

/// The lock state from logind's LockedHint of this session on the system bus, and from the screen
/// savers' ActiveChanged on the session bus; locked while either says so. logind's Lock signal is only
/// a request to lock, so it is not listened to. Without a bus nothing ever changes.
class DesktopScreenLock final : public ScreenLock {
    Q_OBJECT
public:
    explicit DesktopScreenLock(QObject* parent = nullptr);

    /// The object path of a logind session id, escaped as logind escapes it.
    [[nodiscard]] static QString sessionPath(const QString& id);

private slots:
    void saverActiveChanged(bool active);

private:
    void update();

    QDBusConnection system_;
    QDBusConnection session_;
    bool hinted_ = false;
    bool saver_ = false;
};

} // namespace plivok
