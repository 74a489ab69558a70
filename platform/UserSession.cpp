#include "platform/UserSession.h"

#include "base/Log.h"
#include "platform/LogindSession.h"

namespace plivok {

namespace {

constexpr Log log{"sesja"};

} // namespace

LogindUserSession::LogindUserSession(QObject* parent) : UserSession(parent)
{
    auto system = QDBusConnection::systemBus();
    if (!system.isConnected()) {
        log.notice("brak magistrali systemowej: zmiana użytkownika nie będzie widoczna");
        return;
    }
    // Owned by this object, as its child.
    new LogindSessionFlag(
        system, QStringLiteral("Active"), [this](bool active) { set(active); },
        [] { log.notice("logind nie zna tej sesji: zmiana użytkownika nie będzie widoczna"); }, this);
}

} // namespace plivok
