#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace plivok::LogindSession {

/// Finds the object path of this process's logind session: from XDG_SESSION_ID, else by asking logind.
/// `found` gets it, at once or later on `context`'s thread; `unknown` is called when logind does not know.
void find(QDBusConnection bus, QObject* context, std::function<void(const QString& path)> found,
          std::function<void()> unknown);

} // namespace plivok::LogindSession
