#pragma once

#include "platform/IdleTime.h"

#include <QDBusConnection>

namespace plivok {

/// The idle time from the compositor's idle monitor, else from the session's screen saver, on the
/// session bus, else from `fallback`. Asked only when needed; each answer is one call to each source
/// until one knows.
class DesktopIdleTime final : public IdleTime {
public:
    /// `fallback`, which may be null, outlives this.
    explicit DesktopIdleTime(IdleTime* fallback = nullptr);

    Task<std::optional<double>> seconds() override;

private:
    Task<std::optional<double>> onBus();

    QDBusConnection bus_;
    IdleTime* fallback_;
};

} // namespace plivok
