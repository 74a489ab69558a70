#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace plivok {

/// Tells whenever another application comes to the front of the desktop. The window manager names
/// the active window on the root window; a change counts once the new window belongs to another
/// application than the one before (its process, or the window itself where it names none). A desktop
/// whose window manager names no active window gives no watch, and nothing is ever told. Main thread.
class ActiveWindowWatch : public QObject {
    Q_OBJECT

public:
    ActiveWindowWatch();
    ~ActiveWindowWatch() override;

    /// Starts watching; false where the display gives no watch.
    bool start();

    /// Called once for every application that comes to the front.
    std::function<void()> onActivated = [] {};

private:
    struct Display;

    void serve();
    /// The process of the active window, or the window itself; none while no window is active.
    [[nodiscard]] std::optional<std::uint64_t> frontApplication() const;

    std::unique_ptr<Display> display_;
    /// The application in front when last looked; none before any was.
    std::optional<std::uint64_t> front_;
};

} // namespace plivok
