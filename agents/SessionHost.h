#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "kit/model/PlivSession.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace plivok {

/// Where the sessions are kept and shown, as the watch and the hand-off reach them. Every change by a
/// background id touches the first session that has it, and nothing when none has. Main thread.
class SessionHost {
public:
    virtual ~SessionHost() = default;

    [[nodiscard]] virtual std::vector<PlivSession> sessions() const = 0;
    [[nodiscard]] virtual std::map<QString, SessionState> states() const = 0;
    virtual void setState(const QString& backgroundID, SessionState state) = 0;
    /// Changes the session and keeps the list.
    virtual void update(const QString& backgroundID, std::function<void(PlivSession&)> change) = 0;

    [[nodiscard]] virtual bool isMenuOpen() const = 0;
    /// The application that resumes Claude Code sessions has the window in front.
    [[nodiscard]] virtual bool isResumeAppFrontmost() const = 0;
    /// True when some application on this desktop opens resume links.
    [[nodiscard]] virtual bool canResume() const = 0;
    /// Asks that application to show the session; `raise` false keeps it behind the owner's work. False
    /// when nothing opened it: the session has no resume link, or nothing took the link.
    virtual Task<bool> openResume(PlivSession session, bool raise) = 0;
    /// Time since the owner last touched keyboard or pointer; nothing when the desktop does not say.
    virtual Task<std::optional<Duration>> sinceLastInput() = 0;
};

} // namespace plivok
