#pragma once

#include "base/Json.h"
#include "base/ReferenceTime.h"
#include "kit/model/CodeAgent.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace plivok {

/// One coding session started from the phone, as this computer keeps it in its settings.
struct PlivSession {
    /// The coding tool's own session id; for a Codex run its thread id.
    QString id;
    /// The tool's id of the background run: every later lookup, state, stop and mark goes by it.
    QString backgroundID;
    QString name;
    QString prompt;
    /// The project folder's absolute path.
    QString folder;
    /// The session's web page, when the tool reported one.
    std::optional<QString> link;
    /// The phone's attachments saved for the session, in the order they were saved.
    std::vector<QString> attachments;
    ReferenceTime date;
    bool handedOff = false;
    std::optional<bool> addedToClaude;
    std::optional<std::int64_t> turnsInClaude;
    std::optional<ReferenceTime> addedToClaudeAt;
    /// Empty means Claude Code.
    std::optional<CodeAgent> agent;
    std::optional<std::int32_t> pid;
    std::optional<QString> log;
    std::optional<bool> failed;

    /// The tool the session runs in; a record that names none is Claude Code's.
    [[nodiscard]] CodeAgent tool() const { return agent.value_or(CodeAgent::claude); }
    [[nodiscard]] bool isCodex() const { return tool() == CodeAgent::codex; }
    /// Neither handed off nor given up: only such sessions are watched.
    [[nodiscard]] bool isLive() const { return !handedOff && failed != true; }

    static auto json()
    {
        using S = PlivSession;
        return Json::fields(
            Json::field("id", &S::id), Json::field("backgroundID", &S::backgroundID), Json::field("name", &S::name),
            Json::field("prompt", &S::prompt), Json::field("folder", &S::folder), Json::field("link", &S::link),
            Json::field("attachments", &S::attachments), Json::field("date", &S::date),
            Json::field("handedOff", &S::handedOff), Json::field("addedToClaude", &S::addedToClaude),
            Json::field("turnsInClaude", &S::turnsInClaude), Json::field("addedToClaudeAt", &S::addedToClaudeAt),
            Json::field("agent", &S::agent), Json::field("pid", &S::pid), Json::field("log", &S::log),
            Json::field("failed", &S::failed));
    }

    friend bool operator==(const PlivSession&, const PlivSession&) = default;
};

/// What a session's run is doing now. Never stored.
enum class SessionState { working, idle, stopped };

constexpr auto rawValues(SessionState)
{
    using namespace std::string_view_literals;
    return std::array{std::pair{SessionState::working, "working"sv}, std::pair{SessionState::idle, "idle"sv},
                      std::pair{SessionState::stopped, "stopped"sv}};
}

} // namespace plivok
