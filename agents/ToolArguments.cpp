/*
 * Rejects arguments that could not be handed to a process.
 */
#include "agents/ToolArguments.h"

#include "agents/SessionError.h"
#include "base/Text.h"

namespace plivok::ToolArguments {

void check(const std::vector<QString>& arguments, CodeAgent agent)
{
    // 131,071 bytes of UTF-8 pass; 131,072 throw, leaving room for the closing zero.
    for (const auto& argument : arguments)
        if (argument.contains(QChar(0)) || Text::utf8Size(argument) >= singleLimit)
            throw SessionError(SessionError::Case::unfitPrompt, agent);
}

} // namespace plivok::ToolArguments
