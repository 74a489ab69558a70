#pragma once

#include "kit/model/CodeAgent.h"

#include <QString>

#include <vector>

namespace plivok::ToolArguments {

/// The most a single argument may hold on Linux, its closing zero included.
inline constexpr qsizetype singleLimit = qsizetype{128} * 1024;

/// Throws SessionError(unfitPrompt) when an argument holds NUL or is too long to be passed as one.
void check(const std::vector<QString>& arguments, CodeAgent agent);

} // namespace plivok::ToolArguments
