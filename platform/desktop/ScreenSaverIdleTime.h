#pragma once

#include "platform/IdleTime.h"

#include <QByteArray>

#include <memory>

namespace plivok {

/// The idle time as the X server's screen-saver extension counts it, for desktops that offer it on
/// no bus. Nothing when there is no display, or it has no such extension. Asked off the main thread, on a
/// thread that the quit does not wait for; the connection opens on the first question and again after it
/// broke.
class ScreenSaverIdleTime final : public IdleTime {
public:
    /// `display` names the X display as DISPLAY does; empty for the one in the environment.
    explicit ScreenSaverIdleTime(QByteArray display = {});
    ~ScreenSaverIdleTime() override;
    ScreenSaverIdleTime(const ScreenSaverIdleTime&) = delete;
    ScreenSaverIdleTime& operator=(const ScreenSaverIdleTime&) = delete;

    Task<std::optional<double>> seconds() override;

private:
    struct Display;
    std::shared_ptr<Display> display_;
};

} // namespace plivok
