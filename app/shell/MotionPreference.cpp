#include "app/shell/MotionPreference.h"

#include "base/PrivateFile.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QStringList>

namespace plivok {

namespace {

constexpr QLatin1StringView portalService{"org.freedesktop.portal.Desktop"};
constexpr QLatin1StringView portalPath{"/org/freedesktop/portal/desktop"};
constexpr QLatin1StringView portalSettings{"org.freedesktop.portal.Settings"};
constexpr QLatin1StringView group{"org.gnome.desktop.interface"};
constexpr QLatin1StringView animations{"enable-animations"};

// The portal nests its answer one variant deeper than it says, and its signal does not.
std::optional<bool> reducedOf(QVariant value)
{
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return !value.toBool();
}

std::optional<bool> askPortal(QDBusConnection& bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    call << QString(group) << QString(animations);
    const auto reply = bus.call(call, QDBus::Block, 300);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reducedOf(reply.arguments().front());
}

} // namespace

MotionPreference::MotionPreference(std::filesystem::path configHome, QDBusConnection bus)
    : configHome_(std::move(configHome))
{
    // Asked before any window shows; afterwards only the portal's signal brings news, so no question
    // waits on the bus while something moves.
    portal_ = askPortal(bus);
    if (bus.isConnected())
        bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                    SLOT(portalChanged(QString, QString, QDBusVariant)));
}

void MotionPreference::portalChanged(const QString& changedGroup, const QString& key, const QDBusVariant& value)
{
    if (changedGroup != group || key != animations)
        return;
    if (const auto reduced = reducedOf(QVariant::fromValue(value)))
        portal_ = reduced;
}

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

bool MotionPreference::reduced() const
{
    if (portal_)
        return *portal_;
    for (const char* toolkit : {"gtk-4.0", "gtk-3.0"})
        if (const auto bytes = PrivateFile::read(configHome_ / toolkit / "settings.ini"))
            if (const auto reduced = reducedIn(*bytes))
                return *reduced;
    return false;
}

} // namespace plivok
