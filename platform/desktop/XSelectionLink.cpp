/*
 * Wraps a private xcb connection that reports when X selections change owner. open() does all the
 * set-up that can fail and gives either a usable link or nothing. The lookups then each wait for a
 * server reply, while watch() only sends its request. Events arrive on the connection's socket,
 * and the callback given to onReadable() has to fetch them itself.
 */
#include "platform/desktop/XSelectionLink.h"
#include "platform/desktop/XcbReply.h"

#include <QSocketNotifier>

#include <xcb/xfixes.h>

namespace plivok {

std::unique_ptr<XSelectionLink> XSelectionLink::open()
{
    std::unique_ptr<XSelectionLink> link{new XSelectionLink};
    link->connection_ = xcb_connect(nullptr, &link->screen_);
    // xcb_connect gives a connection object even on failure. Each early return leaves it to the
    // destructor, which disconnects it.
    if (xcb_connection_has_error(link->connection_))
        return nullptr;
    const auto* extension = xcb_get_extension_data(link->connection_, &xcb_xfixes_id);
    if (!extension || !extension->present)
        return nullptr;
    // XFixes expects a client to negotiate the version before its other requests.
    XcbReply version{xcb_xfixes_query_version_reply(
        link->connection_, xcb_xfixes_query_version(link->connection_, XCB_XFIXES_MAJOR_VERSION, 0), nullptr)};
    if (!version)
        return nullptr;
    link->fixesEvent_ = extension->first_event;

    auto screens = xcb_setup_roots_iterator(xcb_get_setup(link->connection_));
    // Steps to the screen the display name chose: for screen 1 the iterator advances once.
    for (int i = 0; i < link->screen_ && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    link->root_ = screens.data->root;
    link->window_ = xcb_generate_id(link->connection_);
    xcb_create_window(link->connection_, XCB_COPY_FROM_PARENT, link->window_, link->root_, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(link->connection_);
    return link;
}

XSelectionLink::~XSelectionLink()
{
    // The notifier goes first, while the descriptor it watches is still open.
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_);
}

std::uint8_t XSelectionLink::selectionNotify() const
{
    return std::uint8_t(fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY);
}

xcb_atom_t XSelectionLink::atom(const QString& name) const
{
    const QByteArray bytes = name.toLatin1();
    XcbReply reply{xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(bytes.size()), bytes.data()), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_NONE);
}

QString XSelectionLink::name(xcb_atom_t atom) const
{
    XcbReply reply{xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr)};
    if (!reply)
        return {};
    // The name in the reply has no terminating zero, so its length must be passed.
    return QString::fromLatin1(xcb_get_atom_name_name(reply.value), xcb_get_atom_name_name_length(reply.value));
}

xcb_window_t XSelectionLink::owner(xcb_atom_t selection) const
{
    XcbReply reply{
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr)};
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
}

void XSelectionLink::watch(xcb_atom_t selection, std::uint32_t mask)
{
    xcb_xfixes_select_selection_input(connection_, window_, selection, mask);
    xcb_flush(connection_);
}

void XSelectionLink::onReadable(QObject* context, std::function<void()> serve)
{
    // A second call replaces the notifier and with it the earlier callback.
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, context, [serve = std::move(serve)] { serve(); });
}

void XSelectionLink::stopReading()
{
    // Disabled, not destroyed, because TrayWatch calls this from inside the notifier's own signal.
    if (notifier_)
        notifier_->setEnabled(false);
}

} // namespace plivok
