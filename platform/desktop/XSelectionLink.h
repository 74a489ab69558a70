#pragma once

#include <QObject>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace plivok {

/// A connection to the X server of its own, with the XFixes extension and a small window of its own,
/// so that nothing it waits for stands in the way of the toolkit's. It hears when watched selections
/// change hands. Used inside this folder only: its types are the X client library's.
class XSelectionLink {
public:
    /// Nothing when there is no X server, or it has no XFixes.
    [[nodiscard]] static std::unique_ptr<XSelectionLink> open();
    ~XSelectionLink();
    XSelectionLink(const XSelectionLink&) = delete;
    XSelectionLink& operator=(const XSelectionLink&) = delete;

    [[nodiscard]] xcb_connection_t* connection() const { return connection_; }
    [[nodiscard]] xcb_window_t root() const { return root_; }
    [[nodiscard]] xcb_window_t window() const { return window_; }
    /// The number of the screen the connection opened on.
    [[nodiscard]] int screen() const { return screen_; }
    /// The type of an XFixes selection-notify event.
    [[nodiscard]] std::uint8_t selectionNotify() const;

    /// XCB_NONE when the server would not name it.
    [[nodiscard]] xcb_atom_t atom(const QString& name) const;
    [[nodiscard]] QString name(xcb_atom_t atom) const;
    /// Who holds `selection` now; XCB_NONE for nobody.
    [[nodiscard]] xcb_window_t owner(xcb_atom_t selection) const;
    /// Selection-notify events for `selection` from now on, for the changes in `mask`.
    void watch(xcb_atom_t selection, std::uint32_t mask);

    /// Calls `serve` whenever the server has sent something, while `context` lives.
    void onReadable(QObject* context, std::function<void()> serve);
    /// No more calls of `serve`: for a connection the server has closed, which would read as ready forever.
    void stopReading();

private:
    XSelectionLink() = default;

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t window_ = XCB_NONE;
    int screen_ = 0;
    std::uint8_t fixesEvent_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace plivok
