#include "platform/desktop/ScreenSaverIdleTime.h"

#include "base/Await.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>

namespace plivok {

/// Shared with a question still under way when its owner goes.
struct ScreenSaverIdleTime::Display {
    QByteArray name;
    std::mutex lock;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    ~Display() { close(); }

    void close()
    {
        if (connection)
            xcb_disconnect(connection);
        connection = nullptr;
    }

    bool open()
    {
        if (connection && !xcb_connection_has_error(connection))
            return true;
        close();
        int screenNumber = 0;
        connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
        if (xcb_connection_has_error(connection)) {
            close();
            return false;
        }
        const auto* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!extension || !extension->present || !screens.rem) {
            close();
            return false;
        }
        root = screens.data->root;
        return true;
    }

    std::optional<double> idle()
    {
        const std::lock_guard held(lock);
        if (!open())
            return std::nullopt;
        auto* reply =
            xcb_screensaver_query_info_reply(connection, xcb_screensaver_query_info(connection, root), nullptr);
        if (!reply) {
            close();
            return std::nullopt;
        }
        const double seconds = double(reply->ms_since_user_input) / 1000;
        std::free(reply);
        return seconds;
    }
};

ScreenSaverIdleTime::ScreenSaverIdleTime(QByteArray display) : display_(std::make_shared<Display>())
{
    display_->name = std::move(display);
}

ScreenSaverIdleTime::~ScreenSaverIdleTime() = default;

Task<std::optional<double>> ScreenSaverIdleTime::seconds()
{
    // A round trip to the X server, which may hang on a display far away: on a thread of its own that
    // the quit does not wait for, holding the connection it asks on.
    static QThreadPool* const asking = keptPool(QStringLiteral("X server"), 1);
    co_return co_await offThread([display = display_] { return display->idle(); }, asking);
}

} // namespace plivok
