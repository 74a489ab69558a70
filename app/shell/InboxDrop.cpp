/*
 * Passes the hand-over's files, text and hook request on to the agent inbox it wraps and returns
 * the inbox's answers, adding no checks or state of its own.
 */
#include "app/shell/InboxDrop.h"

namespace plivok {

std::filesystem::path InboxDrop::put(std::vector<std::filesystem::path> files, std::optional<QString> text,
                                     std::filesystem::path textFolder, std::optional<QString> folder, QString from,
                                     WallTime at) const
{
    return inbox_.deposit(std::move(files), std::move(text), textFolder, folder, from, at);
}

bool InboxDrop::installHook(std::filesystem::path settings) const
{
    return inbox_.installHook(settings);
}

} // namespace plivok
