#include "platform/DesktopScreenLock.h"

#include "base/Log.h"
#include "platform/LogindSession.h"

namespace plivok {

namespace {

constexpr Log log{"ekran"};

// The screen savers that say when they are shown: the freedesktop one and GNOME's.
struct Saver {
    const char* service;
    const char* path;
    const char* interface;
};
constexpr Saver savers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

} // namespace

QString DesktopScreenLock::sessionPath(const QString& id)
{
    // As sd_bus_path_encode: every byte that is not an ASCII letter or digit, and a leading digit,
    // becomes "_" and two lower-case hexadecimal digits.
    QString path = QStringLiteral("/org/freedesktop/login1/session/");
    const QByteArray bytes = id.toUtf8();
    if (bytes.isEmpty())
        return path + u'_';
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter || (digit && i > 0))
            path += QChar::fromLatin1(c);
        else
            path += u'_' + QString::number(std::uint8_t(c), 16).rightJustified(2, u'0');
    }
    return path;
}

DesktopScreenLock::DesktopScreenLock(QObject* parent)
    : ScreenLock(parent), system_(QDBusConnection::systemBus()), session_(QDBusConnection::sessionBus())
{
    if (session_.isConnected()) {
        for (const auto& saver : savers)
            session_.connect(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
                             QString::fromLatin1(saver.interface), QStringLiteral("ActiveChanged"), this,
                             SLOT(saverActiveChanged(bool)));
    }
    if (!system_.isConnected()) {
        log.notice("brak magistrali systemowej: blokada ekranu tylko od wygaszacza");
        return;
    }
    // Owned by this object, as its child.
    new LogindSessionFlag(
        system_, QStringLiteral("LockedHint"),
        [this](bool locked) {
            hinted_ = locked;
            update();
        },
        [] { log.notice("logind nie zna tej sesji: blokada ekranu tylko od wygaszacza"); }, this);
}

void DesktopScreenLock::saverActiveChanged(bool active)
{
    saver_ = active;
    update();
}

void DesktopScreenLock::update()
{
    set(hinted_ || saver_);
}

} // namespace plivok
