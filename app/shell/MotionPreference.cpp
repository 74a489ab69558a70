#include "app/shell/MotionPreference.h"

#include "base/PrivateFile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QStringList>

namespace plivok {

namespace {

// The portal nests its answer one variant deeper than it says.
std::optional<bool> fromPortal()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    const auto reply = bus.call(call, QDBus::Block, 300);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().front();
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return !value.toBool();
}

} // namespace

std::optional<bool> MotionPreference::reducedIn(const QByteArray& settings)
{
    bool inSettings = false;
    for (const auto& raw : QString::fromUtf8(settings).split(u'\n')) {
        const auto line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inSettings = line == u"[Settings]";
            continue;
        }
        const auto equals = line.indexOf(u'=');
        if (!inSettings || equals < 0 || line.left(equals).trimmed() != u"gtk-enable-animations")
            continue;
        const auto value = line.mid(equals + 1).trimmed().toLower();
        if (value == u"false" || value == u"0")
            return true;
        if (value == u"true" || value == u"1")
            return false;
    }
    return std::nullopt;
}

bool MotionPreference::reduced(const std::filesystem::path& configHome)
{
    if (const auto portal = fromPortal())
        return *portal;
    for (const char* toolkit : {"gtk-4.0", "gtk-3.0"})
        if (const auto bytes = PrivateFile::read(configHome / toolkit / "settings.ini"))
            if (const auto reduced = reducedIn(*bytes))
                return *reduced;
    return false;
}

} // namespace plivok
