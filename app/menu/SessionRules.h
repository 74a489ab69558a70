#pragma once

#include "app/hub/SessionBook.h"
#include "base/Clock.h"
#include "base/ReferenceTime.h"
#include "kit/model/CodeAgent.h"
#include "kit/model/PlivSession.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

/// What the "Sesje" tab says of each coding session and offers for it, so that QML only places it.
namespace plivok::SessionRules {

/// The tool as the menu names it: "Codex", else "Claude" (also when none is recorded).
[[nodiscard]] QString toolName(const PlivSession& session);

/// The row's second line: the project folder's own name ("Codex · " before it for a Codex run), " · ",
/// and how long ago the session started.
[[nodiscard]] QString detail(const PlivSession& session, WallTime now);

/// How long ago `date` was, in the interface language's short words ("5 min temu", "wczoraj"); the
/// largest whole unit that is not zero counts. A date ahead of `now` reads forwards.
[[nodiscard]] QString age(ReferenceTime date, WallTime now);

/// The words on the right of a row; empty for a session living on in the desktop app.
[[nodiscard]] QString stateWord(SessionRowState state);
[[nodiscard]] QString stateName(SessionRowState state);

/// The names of the installed tools as one "or" list of the interface language; "Claude" when none is.
[[nodiscard]] QString agentNames(std::span<const CodeAgent> installed);
/// The empty tab's hint, naming the installed tools.
[[nodiscard]] QString emptyHint(std::span<const CodeAgent> installed);

/// The blinking cursor after "Pracuje": lit and dark for the same span in turn, in one phase for every
/// cursor on screen; always lit with reduced motion.
struct Cursor {
    bool lit = true;
    /// Until the next change; nothing when it never changes.
    std::optional<Duration> changesIn;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};
inline constexpr Duration blink = std::chrono::milliseconds{530};
[[nodiscard]] Cursor cursor(WallTime now, bool reduceMotion);

/// The entries of a row's context menu, in order.
struct Entry {
    enum class Action { open, openLink, revealFolder, separator, remove };
    Action action;
    QString text;
    friend bool operator==(const Entry&, const Entry&) = default;
};
[[nodiscard]] std::vector<Entry> menu(const PlivSession& session, SessionRowState state);

} // namespace plivok::SessionRules
