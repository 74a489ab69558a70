#include "platform/desktop/ActiveWindowWatch.h"
#include "platform/desktop/XcbReply.h"

#include "base/Log.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace plivok {

namespace {

constexpr Log log{"sesje"};

} // namespace

/// A connection of the watch's own, so that nothing it waits for stands in the way of the toolkit's.
struct ActiveWindowWatch::Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t active = XCB_NONE;
    xcb_atom_t pid = XCB_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Display()
    {
        notifier.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    [[nodiscard]] xcb_atom_t atom(const char* name) const
    {
        XcbReply reply{xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr)};
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    }

    /// The first 32-bit value of a property; none when it is absent or of another form.
    [[nodiscard]] std::optional<std::uint32_t> word(xcb_window_t of, xcb_atom_t property, xcb_atom_t type) const
    {
        XcbReply reply{
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, of, property, type, 0, 1), nullptr)};
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.value) < 4)
            return std::nullopt;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.value));
    }

    [[nodiscard]] bool managerNamesActiveWindow() const
    {
        const xcb_atom_t supported = atom("_NET_SUPPORTED");
        XcbReply reply{xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr)};
        if (!reply || reply->format != 32)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.value));
        const int count = xcb_get_property_value_length(reply.value) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == active)
                return true;
        return false;
    }
};

ActiveWindowWatch::ActiveWindowWatch() = default;

ActiveWindowWatch::~ActiveWindowWatch() = default;

bool ActiveWindowWatch::start()
{
    if (display_)
        return true;
    auto display = std::make_unique<Display>();
    int screenNumber = 0;
    display->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(display->connection))
        return false;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(display->connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return false;
    display->root = screens.data->root;
    display->active = display->atom("_NET_ACTIVE_WINDOW");
    display->pid = display->atom("_NET_WM_PID");
    if (display->active == XCB_NONE || !display->managerNamesActiveWindow())
        return false;
    // Each client has a mask of its own on the root window: this one takes nothing from the others.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(display->connection, display->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(display->connection);

    display->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(display->connection), QSocketNotifier::Read);
    connect(display->notifier.get(), &QSocketNotifier::activated, this, &ActiveWindowWatch::serve);
    display_ = std::move(display);
    // What is in front already is no change.
    front_ = frontApplication();
    return true;
}

void ActiveWindowWatch::serve()
{
    if (!display_)
        return;
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(display_->connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
            && reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == display_->active)
            changed = true;
        std::free(event);
    }
    if (xcb_connection_has_error(display_->connection)) {
        log.notice("obserwacja aktywnego okna się skończyła: rozłączono z ekranem");
        display_.reset();
        return;
    }
    if (!changed)
        return;
    // With nothing in front, the next window to come is compared with the one before.
    const auto application = frontApplication();
    if (!application || application == front_)
        return;
    front_ = application;
    onActivated();
}

std::optional<std::uint64_t> ActiveWindowWatch::frontApplication() const
{
    const auto window = display_->word(display_->root, display_->active, XCB_ATOM_WINDOW);
    if (!window || *window == XCB_NONE)
        return std::nullopt;
    // Windows of one application share its process; a window that names none stands for itself.
    const auto pid = display_->word(*window, display_->pid, XCB_ATOM_CARDINAL);
    return pid && *pid ? std::uint64_t(*pid) : (std::uint64_t{1} << 32) | *window;
}

} // namespace plivok
