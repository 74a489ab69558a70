#pragma once

#include "app/hub/Arrival.h"
#include "app/hub/IncomingNow.h"
#include "base/Clock.h"
#include "base/Task.h"
#include "kit/link/ReceiveProgress.h"

#include <QUuid>

#include <functional>
#include <map>
#include <optional>

namespace plivok {

/// The listener's transfers under way, as the menu's row shows them: the oldest one that has run for
/// 0.4 s, so that a quick throw never flashes a row. An arrival whose throw is still coming in is
/// announced once the last transfer has ended, and not at all when the disk turned one away. Main thread.
class IncomingTransfers {
public:
    explicit IncomingTransfers(Clock& clock) : clock_(clock) {}
    IncomingTransfers(const IncomingTransfers&) = delete;
    IncomingTransfers& operator=(const IncomingTransfers&) = delete;

    /// One event of the listener's, on the main thread.
    void take(const ReceiveEvent& event);
    /// The row of the oldest transfer that is shown; nothing while none is.
    [[nodiscard]] std::optional<IncomingNow> row() const;
    /// Announces the arrival now, or once no transfer is under way when more of its throw is to come.
    void announce(const Arrival& arrival, bool last);

    std::function<void(const Arrival&)> announced;
    std::function<void(const ReceiveShortfall&)> noSpace;
    /// After every event, and when a transfer comes to be shown.
    std::function<void()> changed;

private:
    struct Transfer {
        ReceiveProgress progress;
        Uptime started{};
        bool visible = false;
    };

    void notify();

    Clock& clock_;
    std::map<QUuid, Transfer> transfers_;
    std::optional<Arrival> unannounced_;
    Scope scope_;
};

} // namespace plivok
