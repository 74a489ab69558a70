/*
 * Turns the reason a session did not start into the text to show, naming the tool where the
 * wording depends on it.
 */
#include "agents/SessionError.h"

#include "base/Strings.h"

namespace plivok {

// `what()` is the same for every case; only `message` tells them apart.
SessionError::SessionError(Case which, CodeAgent agent, QString detail)
    : std::runtime_error("session did not start"), which_(which), agent_(agent), detail_(std::move(detail))
{
}

QString SessionError::message() const
{
    const bool codex = agent_ == CodeAgent::codex;
    switch (which_) {
    case Case::notInstalled:
        return codex ? tx("Nie widzę Codexa na Macu") : tx("Nie widzę Claude Code na Macu");
    case Case::untrusted:
        return codex ? tx("Otwórz ten folder raz w Codexie") : tx("Otwórz ten folder raz w Claude Code");
    case Case::refused:
        return shortName(agent_) + QStringLiteral(": ") + detail_;
    case Case::missingFolder:
        return tx("Tego folderu już nie ma");
    // Leaves the switch for the general text below, which also covers a value outside the enum.
    case Case::failed:
        break;
    case Case::unfitPrompt:
        return tx("Tego promptu nie da się przekazać: jest za długi albo ma znak NUL");
    }
    return tx("Sesja nie ruszyła");
}

QString SessionError::messageOf(const std::exception_ptr& failure)
{
    // An `exception_ptr` reveals its type only when rethrown, so it is thrown and caught right
    // here. A null pointer gets the general words too.
    const SessionError failed(Case::failed);
    try {
        if (failure)
            std::rethrow_exception(failure);
        return failed.message();
    } catch (const SessionError& error) {
        return error.message();
    } catch (...) {
        return failed.message();
    }
}

} // namespace plivok
