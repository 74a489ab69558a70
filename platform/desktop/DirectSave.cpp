#include "platform/desktop/DirectSave.h"

#include "base/Await.h"

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QGuiApplication>
#include <QHostInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plivok {

namespace {

/// Where the source's answer is put, on the window that took the drop.
constexpr auto answerProperty = "PLIVOK_DIRECT_SAVE";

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

/// The bytes of a property, or nothing; `remove` takes it off the window as it is read.
std::optional<QByteArray> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, bool remove)
{
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, remove ? 1 : 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    std::optional<QByteArray> bytes;
    if (reply && reply->format == 8 && xcb_get_property_value_length(reply) > 0)
        bytes =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return bytes;
}

/// Waits for the display to tell that the source has put its answer on the target window.
class AnswerWatch final : public QAbstractNativeEventFilter {
public:
    AnswerWatch(xcb_window_t target, xcb_atom_t selection, xcb_atom_t type, Completion<bool> done)
        : target_(target), selection_(selection), type_(type), done_(std::move(done))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~AnswerWatch() override
    {
        if (auto* application = QCoreApplication::instance())
            application->removeNativeEventFilter(this);
    }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* notify = static_cast<const xcb_selection_notify_event_t*>(message);
        if (notify->requestor != target_ || notify->selection != selection_ || notify->target != type_)
            return false;
        done_.succeed(notify->property != XCB_NONE);
        return true;
    }

private:
    xcb_window_t target_;
    xcb_atom_t selection_;
    xcb_atom_t type_;
    Completion<bool> done_;
};

} // namespace

std::optional<DirectSave> DirectSave::ofDrop(const QMimeData& drop)
{
    auto* connection = display();
    if (!connection || !drop.hasFormat(QString::fromLatin1(type)))
        return std::nullopt;
    const xcb_window_t owner = source(connection);
    const QWindow* target = QGuiApplication::topLevelAt(QCursor::pos());
    if (owner == XCB_NONE || !target)
        return std::nullopt;
    return DirectSave(owner, std::uint32_t(target->winId()));
}

std::optional<QString> DirectSave::proposedName() const
{
    auto* connection = display();
    if (!connection)
        return std::nullopt;
    const auto name = property(connection, source_, atom(connection, type), false);
    if (!name)
        return std::nullopt;
    return QString::fromUtf8(*name);
}

Task<bool> DirectSave::save(std::filesystem::path file, Duration bound) const
{
    auto* connection = display();
    if (!connection)
        co_return false;
    const xcb_atom_t selection = atom(connection, "XdndSelection");
    const xcb_atom_t saving = atom(connection, type);
    const xcb_atom_t answer = atom(connection, answerProperty);
    QUrl address = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    address.setHost(QHostInfo::localHostName());
    const QByteArray where = address.toEncoded();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, source_, saving, atom(connection, "text/plain"), 8,
                        uint32_t(where.size()), where.constData());
    // Converting the selection to the type is what makes the source write the file. The answer comes as
    // an event on the window that took the drop, whenever the source is done.
    xcb_convert_selection(connection, target_, selection, saving, answer, XCB_CURRENT_TIME);
    xcb_flush(connection);
    const bool answered = co_await suspend<bool>([target = target_, selection, saving, bound](Completion<bool> done) {
        struct Waiting {
            std::unique_ptr<AnswerWatch> watch;
            std::unique_ptr<QTimer> limit;
        };
        Waiting waiting{std::make_unique<AnswerWatch>(target, selection, saving, done), std::make_unique<QTimer>()};
        waiting.limit->setSingleShot(true);
        QObject::connect(waiting.limit.get(), &QTimer::timeout, [done] { done.succeed(false); });
        waiting.limit->start(std::chrono::duration_cast<std::chrono::milliseconds>(bound));
        return waiting;
    });
    if (!answered)
        co_return false;
    auto* still = display();
    if (!still)
        co_return false;
    const auto said = property(still, target_, answer, true);
    std::error_code error;
    // "S" is success; "F" asks for the data instead, which a drop of files has no use for; "E" is an error.
    co_return said && said->startsWith('S') && std::filesystem::is_regular_file(file, error);
}

} // namespace plivok
