/*
 * Puts an existing QWindow into panel form once, in the constructor, and afterwards only moves,
 * shows, focuses or shapes it. The window is also the QObject parent, so it owns the panel, and
 * the guarded pointer turns calls into no-ops once it is gone. Shaping and the compositor test go
 * past Qt to its own xcb connection and do nothing, or answer false, where there is none.
 */
#include "platform/desktop/FloatingPanel.h"

#include <QGuiApplication>
#include <QRegion>
#include <QSurfaceFormat>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace plivok {

FloatingPanel::FloatingPanel(QWindow& window, Keys keys) : QObject(&window), window_(&window), keys_(keys)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    if (keys == Keys::never)
        flags |= Qt::WindowDoesNotAcceptFocus;
    window.setFlags(flags);
    // Showing must not take the focus from the window the owner works in.
    window.setProperty("_q_showWithoutActivating", true);
    // Asked once and kept: a compositor that starts or stops later does not change translucent().
    translucent_ = compositing();
    // An alpha channel has to be requested before the native window exists, so a window that
    // already has a handle keeps its format.
    if (translucent_ && !window.handle()) {
        auto format = window.requestedFormat();
        format.setAlphaBufferSize(8);
        window.setFormat(format);
    }
}

void FloatingPanel::showAt(const QPointF& origin)
{
    if (!window_)
        return;
    window_->setPosition(origin.toPoint());
    window_->show();
    window_->raise();
}

void FloatingPanel::hide()
{
    if (window_)
        window_->hide();
}

void FloatingPanel::takeKeys()
{
    if (window_ && keys_ == Keys::whenAsked)
        window_->requestActivate();
}

void FloatingPanel::setShape(const QRegion& devicePixels)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window_ || !x11 || !x11->connection())
        return;
    // The X window is made here if need be; the shape stays with it through every show and hide.
    const auto id = xcb_window_t(window_->winId());
    std::vector<xcb_rectangle_t> rects;
    // Iterating a region yields its non-overlapping rectangles. An empty region sends none, which
    // leaves nothing of the window to see or click.
    for (const QRect& rect : devicePixels)
        rects.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    xcb_shape_rectangles(x11->connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0,
                         0, uint32_t(rects.size()), rects.data());
    xcb_flush(x11->connection());
}

bool FloatingPanel::compositing()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    auto* connection = x11->connection();
    int screen = 0;
    // The screen number follows the last dot: ":0.1" gives 1, while ":0" has no dot and stays at
    // 0.
    if (const QByteArray display = qgetenv("DISPLAY"); display.lastIndexOf('.') >= 0)
        screen = display.sliced(display.lastIndexOf('.') + 1).toInt();
    const auto name = "_NET_WM_CM_S" + std::to_string(screen);
    auto* atomReply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atomReply)
        return false;
    auto* ownerReply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atomReply->atom), nullptr);
    // Read before the replies are freed; xcb leaves freeing them to the caller.
    const bool owned = ownerReply && ownerReply->owner != XCB_NONE;
    std::free(ownerReply);
    std::free(atomReply);
    return owned;
}

} // namespace plivok
