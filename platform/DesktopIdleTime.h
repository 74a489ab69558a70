#pragma once

#include "platform/IdleTime.h"

#include <QDBusConnection>

namespace plivok {

/// The idle time from the compositor's idle monitor, else from the session's screen saver, on the
/// session bus. Asked only when needed; each answer is one call.
class DesktopIdleTime final : public IdleTime {
public:
    DesktopIdleTime();

    Task<std::optional<double>> seconds() override;

private:
    QDBusConnection bus_;
};

} // namespace plivok
