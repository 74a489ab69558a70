/*
 * Asks the desktop portal for the colour scheme once, at construction, and then follows its change
 * signal. The first answer and the later signals both pass through prefersDark, which unwraps the
 * value, and end in set, which emits changed only when the flag flips.
 */
#include "app/console/window/RwSchemat.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace plivok {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colourScheme = QStringLiteral("color-scheme");

} // namespace

RwSchemat::RwSchemat(QObject* parent) : QObject(parent)
{
    auto bus = QDBusConnection::sessionBus();
    // Without a bus there is neither a signal nor a call, so ciemny_ keeps its initial false.
    if (!bus.isConnected())
        return;
    // Subscribed before the read, so that a change made between the two still arrives.
    bus.connect(service, path, settings, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    auto call = QDBusMessage::createMethodCall(service, path, settings, QStringLiteral("Read"));
    call << appearance << colourScheme;
    // The watcher is a child of this object, so a reply still pending when it goes is dropped with
    // it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QVariant> reply = *done;
        if (!reply.isError())
            set(prefersDark(reply.value()));
    });
}

bool RwSchemat::prefersDark(const QVariant& value)
{
    QVariant inner = value;
    // The portal answers with a variant inside a variant; some answer with one level only.
    for (int depth = 0;
         depth < 4 && inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    // A value that does not convert to a number leaves ok false and counts as light, as do 0 and
    // 2.
    const uint scheme = inner.toUInt(&ok);
    return ok && scheme == 1;
}

void RwSchemat::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == appearance && key == colourScheme)
        set(prefersDark(value.variant()));
}

void RwSchemat::set(bool ciemny)
{
    if (ciemny == ciemny_)
        return;
    ciemny_ = ciemny;
    emit changed();
}

} // namespace plivok
