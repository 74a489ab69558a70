/*
 * Merges two separate signs of a tray, the owner of a D-Bus name and the owner of an X selection,
 * into one optional answer, and signals only when that answer changes. The constructor subscribes
 * to both and takes their first state. From then on each source writes its own part and calls
 * update(), which compares the combined answer with the one last reported.
 */
#include "platform/desktop/TrayWatch.h"
#include "platform/desktop/XSelectionLink.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <xcb/xfixes.h>

#include <cstdlib>

namespace plivok {

namespace {

QString watcherName()
{
    return QStringLiteral("org.kde.StatusNotifierWatcher");
}

} // namespace

/// The XEmbed tray's selection, `_NET_SYSTEM_TRAY_S` and the screen's number, on a link of its own.
struct TrayWatch::XTray {
    std::unique_ptr<XSelectionLink> link;
    xcb_atom_t selection = XCB_NONE;
    bool owned = false;
};

TrayWatch::TrayWatch(QObject* parent) : QObject(parent)
{
    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* names = new QDBusServiceWatcher(watcherName(), bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(names, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) { busAnswered(!owner.isEmpty()); });
        // Asked without waiting: the first answer sets the state unless a change came sooner.
        auto* asked = new QDBusPendingCallWatcher(
            bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), watcherName()), this);
        connect(asked, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<bool> reply = *call;
            if (!watcher_)
                busAnswered(!reply.isError() && reply.value());
        });
    } else {
        // Without a bus no answer will ever come, so the state is known to be false rather than
        // left unknown.
        watcher_ = false;
    }

    if (auto link = XSelectionLink::open()) {
        xtray_ = std::make_unique<XTray>();
        xtray_->selection = link->atom(QStringLiteral("_NET_SYSTEM_TRAY_S%1").arg(link->screen()));
        // Watched before the owner is asked for, so that a tray arriving between the two requests
        // still sends an event.
        link->watch(xtray_->selection, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                           | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                           | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xtray_->owned = link->owner(xtray_->selection) != XCB_NONE;
        link->onReadable(this, [this] {
            auto& tray = *xtray_;
            // One wake-up can stand for several events, so the queue is emptied each time. The
            // mask drops the top bit of the type, which marks events sent by another client.
            while (xcb_generic_event_t* event = xcb_poll_for_event(tray.link->connection())) {
                if ((event->response_type & 0x7f) == tray.link->selectionNotify())
                    tray.owned = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event)->owner != XCB_NONE;
                std::free(event);
            }
            if (xcb_connection_has_error(tray.link->connection())) {
                tray.owned = false; // the screen went, and the icon with it
                tray.link->stopReading();
            }
            update();
        });
        xtray_->link = std::move(link);
    }
    // Nobody can be connected to `changed` yet, so a state already known here has to be read
    // through present().
    update();
}

TrayWatch::~TrayWatch() = default;

std::optional<bool> TrayWatch::present() const
{
    if (xtray_ && xtray_->owned)
        return true;
    // With no X tray the bus decides, and its answer may still be unknown. An X tray counts at
    // once, whatever the bus says.
    return watcher_;
}

void TrayWatch::busAnswered(bool owned)
{
    watcher_ = owned;
    update();
}

void TrayWatch::update()
{
    const auto now = present();
    // If the watcher leaves the bus while an X tray still owns its selection, the answer stays
    // true and nothing is emitted.
    if (!now || now == reported_)
        return;
    reported_ = now;
    emit changed(*now);
}

} // namespace plivok
