#include "app/shell/DesktopHandlersOnOpener.h"

#include "base/PrivateFile.h"
#include "platform/desktop/Opener.h"

#include <QGuiApplication>
#include <QStringList>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plivok {

namespace fs = std::filesystem;

namespace {

// The desktop environments' own list comes before the common one.
QStringList desktopNames()
{
    QStringList names;
    for (const auto& name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        names << name.toLower();
    return names;
}

std::vector<fs::path> listedFolders(const char* variable, const char* fallback)
{
    const QString value = qEnvironmentVariable(variable);
    std::vector<fs::path> out;
    for (const auto& part : (value.isEmpty() ? QString::fromUtf8(fallback) : value).split(u':', Qt::SkipEmptyParts))
        if (part.startsWith(u'/'))
            out.emplace_back(part.toStdString());
    return out;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply{
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free};
    return reply ? reply->atom : XCB_ATOM_NONE;
}

QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    if (name == XCB_ATOM_NONE)
        return {};
    const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply{
        xcb_get_property_reply(connection, cookie, nullptr), &std::free};
    if (!reply || (reply->format != 8 && type != XCB_ATOM_WINDOW))
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      qsizetype{xcb_get_property_value_length(reply.get())} * (reply->format / 8));
}

} // namespace

DesktopHandlersOnOpener::DesktopHandlersOnOpener(Opener& opener, std::vector<fs::path> configFolders)
    : opener_(opener), folders_(std::move(configFolders))
{
}

Task<bool> DesktopHandlersOnOpener::openLink(QUrl link, bool)
{
    co_return co_await opener_.openLink(std::move(link));
}

Task<bool> DesktopHandlersOnOpener::openFolder(fs::path folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        co_return false;
    co_return co_await opener_.openFile(std::move(folder));
}

Task<bool> DesktopHandlersOnOpener::reveal(fs::path item)
{
    co_return co_await opener_.reveal(std::move(item));
}

std::optional<QString> DesktopHandlersOnOpener::frontmostApp() const
{
    xcb_connection_t* connection = nullptr;
    if (const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        connection = x11->connection();
    if (!connection)
        return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const auto active = property(connection, root, atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.size() < qsizetype(sizeof(xcb_window_t)))
        return std::nullopt;
    xcb_window_t window = 0;
    std::memcpy(&window, active.constData(), sizeof window);
    if (window == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    // Programs name their desktop entry in one of these; the window class is the last guess.
    for (const char* name : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"})
        if (const auto id = QString::fromUtf8(property(connection, window, atom(connection, name), utf8)).trimmed();
            !id.isEmpty())
            return id.endsWith(u".desktop") ? id : id + QStringLiteral(".desktop");
    const auto classes = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    if (classes.isEmpty() || classes.front().isEmpty())
        return std::nullopt;
    return QString::fromUtf8(classes.front()).toLower() + QStringLiteral(".desktop");
}

std::optional<QString> DesktopHandlersOnOpener::handlerOf(const QString& scheme) const
{
    const QString type = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    const auto desktops = desktopNames();
    for (const auto& folder : folders_) {
        QStringList files;
        for (const auto& desktop : desktops)
            files << desktop + QStringLiteral("-mimeapps.list");
        files << QStringLiteral("mimeapps.list");
        for (const auto& file : files)
            if (const auto bytes = PrivateFile::read(folder / file.toStdString()))
                if (auto handler = defaultIn(*bytes, type))
                    return handler;
    }
    return std::nullopt;
}

std::optional<QString> DesktopHandlersOnOpener::defaultIn(const QByteArray& list, const QString& type)
{
    bool inDefaults = false;
    for (const auto& raw : QString::fromUtf8(list).split(u'\n')) {
        const auto line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inDefaults = line == u"[Default Applications]";
            continue;
        }
        const auto equals = line.indexOf(u'=');
        if (!inDefaults || equals < 0 || line.left(equals).trimmed() != type)
            continue;
        for (const auto& entry : line.mid(equals + 1).split(u';', Qt::SkipEmptyParts))
            if (auto id = entry.trimmed(); !id.isEmpty())
                return id;
    }
    return std::nullopt;
}

std::vector<fs::path> DesktopHandlersOnOpener::configFolders(const fs::path& configHome, const fs::path& dataHome)
{
    std::vector<fs::path> out{configHome};
    for (auto& folder : listedFolders("XDG_CONFIG_DIRS", "/etc/xdg"))
        out.push_back(std::move(folder));
    out.push_back(dataHome / "applications");
    for (const auto& folder : listedFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        out.push_back(folder / "applications");
    return out;
}

} // namespace plivok
