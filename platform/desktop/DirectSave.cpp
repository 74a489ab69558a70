#include "platform/desktop/DirectSave.h"

#include <QGuiApplication>
#include <QHostInfo>
#include <QMimeData>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace plivok {

namespace {

xcb_connection_t* display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    auto* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return found;
}

/// The window of the drag's source: the owner of the drag selection.
xcb_window_t source(xcb_connection_t* connection)
{
    auto* reply = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom(connection, "XdndSelection")), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_NONE);
    std::free(reply);
    return owner;
}

} // namespace

std::optional<QString> DirectSave::proposedName()
{
    auto* connection = display();
    if (!connection)
        return std::nullopt;
    const xcb_window_t owner = source(connection);
    if (owner == XCB_NONE)
        return std::nullopt;
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, owner, atom(connection, type), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    std::optional<QString> name;
    if (reply && reply->format == 8 && xcb_get_property_value_length(reply) > 0)
        name = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

bool DirectSave::save(const QMimeData& drop, const std::filesystem::path& file)
{
    auto* connection = display();
    if (!connection || !drop.hasFormat(QString::fromLatin1(type)))
        return false;
    const xcb_window_t owner = source(connection);
    if (owner == XCB_NONE)
        return false;
    QUrl address = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    address.setHost(QHostInfo::localHostName());
    const QByteArray where = address.toEncoded();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, owner, atom(connection, type),
                        atom(connection, "text/plain"), 8, uint32_t(where.size()), where.constData());
    xcb_flush(connection);
    // Asking for the type's data is what makes the source write the file; it answers "S" when it did.
    const QByteArray answer = drop.data(QString::fromLatin1(type));
    std::error_code error;
    return answer.startsWith('S') && std::filesystem::is_regular_file(file, error);
}

} // namespace plivok
