#pragma once

#include "base/Json.h"
#include "kit/model/CodeAgent.h"

#include <QString>

#include <optional>

namespace plivok {

/// A coding session that the Mac started or handed over, as the phone hears of it.
struct StartedSession {
    QString id;
    QString name;
    /// The project folder's path.
    QString folder;
    std::optional<QString> link;
    /// On the wire only Codex is named: no key means Claude Code, an unknown tool means none.
    std::optional<CodeAgent> agent;

    static auto json();

    friend bool operator==(const StartedSession&, const StartedSession&) = default;
};

namespace detail {

/// Written only for Codex; read as Claude Code when absent, as nothing when it names an unknown tool.
struct AgentOnWire {
    std::optional<CodeAgent> readField(const Json::Value* value, Json::Reader&) const
    {
        if (value == nullptr || value->is_null())
            return CodeAgent::claude;
        if (!value->is_string())
            return std::nullopt;
        return fromRawValue<CodeAgent>(value->get_ref<const std::string&>());
    }
    std::optional<Json::Value> writeField(const std::optional<CodeAgent>& agent, const Json::Writer&) const
    {
        if (agent != CodeAgent::codex)
            return std::nullopt;
        return Json::Value("codex");
    }
    // Never called: the field-level forms above take precedence.
    CodeAgent read(const Json::Value&, Json::Reader&) const { return CodeAgent::claude; }
    Json::Value write(CodeAgent agent, const Json::Writer&) const { return std::string(rawValue(agent)); }
};

} // namespace detail

inline auto StartedSession::json()
{
    return Json::fields(Json::field("id", &StartedSession::id), Json::field("name", &StartedSession::name),
                        Json::field("folder", &StartedSession::folder), Json::field("link", &StartedSession::link),
                        Json::field("agent", &StartedSession::agent, detail::AgentOnWire{}));
}

} // namespace plivok
