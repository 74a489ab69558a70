/*
 * Ties each coding tool to its raw text and to a long and a short display name. Both name
 * functions test only for codex, so a new enumerator would get the Claude names.
 */
#pragma once

#include <QString>

#include <array>
#include <string_view>
#include <utility>

namespace plivok {

/// The coding tool a session runs in.
enum class CodeAgent { claude, codex };

constexpr auto rawValues(CodeAgent)
{
    using namespace std::string_view_literals;
    return std::array{std::pair{CodeAgent::claude, "claude"sv}, std::pair{CodeAgent::codex, "codex"sv}};
}

[[nodiscard]] inline QString displayName(CodeAgent agent)
{
    return agent == CodeAgent::codex ? QStringLiteral("Codex") : QStringLiteral("Claude Code");
}

[[nodiscard]] inline QString shortName(CodeAgent agent)
{
    return agent == CodeAgent::codex ? QStringLiteral("Codex") : QStringLiteral("Claude");
}

} // namespace plivok
