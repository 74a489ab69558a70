/*
 * Lists the folders and tools the phone can choose from, starts a session through the chosen tool,
 * and files things thrown to an agent. Disk work runs on the `files_` pool with copies of what it
 * needs. `launch` does not check the folder: a caller has to pass it through `refusal` first, with
 * a list from `projectFolders`. `handOver` makes that check itself.
 */
#include "agents/CodingSessions.h"

#include "agents/ProjectFolders.h"
#include "agents/SessionError.h"
#include "base/Await.h"
#include "base/ForeignFiles.h"
#include "base/Log.h"
#include "base/Strings.h"
#include "base/Text.h"

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"sync"};

} // namespace

// `places_` is initialised first and then lent to both tools; `CodexRuns` keeps it as a reference.
// `watch_` needs both tools, so it has to stay declared after them.
CodingSessions::CodingSessions(Parts parts)
    : places_(std::move(parts.places)),
      clock_(parts.clock),
      drop_(std::move(parts.drop)),
      files_(parts.files ? parts.files : foreignFiles()),
      claude_(places_, parts.runner, parts.clock),
      codex_(places_, parts.runner, parts.clock),
      watch_(parts.host, claude_, codex_, parts.clock)
{
}

Task<std::vector<ProjectFolder>> CodingSessions::projectFolders() const
{
    // The capture is evaluated here, before the work is queued, so the pool thread never reads
    // `places_`.
    co_return co_await offThread([home = places_.home] { return ProjectFolders::list(home); }, files_);
}

Task<std::vector<CodeAgent>> CodingSessions::installedAgents() const
{
    co_return co_await offThread([places = places_] { return places.installedAgents(); }, files_);
}

std::optional<QString> CodingSessions::refusal(const QString& folder, CodeAgent agent,
                                               const std::vector<ProjectFolder>& offered)
{
    // Paths match as exact text: with "/a/b" offered, "/a/b/" is refused. `agent` only picks the
    // wording and does not narrow the match.
    if (std::ranges::find(offered, folder, &ProjectFolder::path) != offered.end())
        return std::nullopt;
    log.notice("sesja odrzucona: folder spoza listy");
    return agent == CodeAgent::codex ? tx("Otwórz ten folder raz w Codexie")
                                     : tx("Otwórz ten folder raz w Claude Code");
}

Task<PlivSession> CodingSessions::launch(QString prompt, QString folder, CodeAgent agent,
                                         std::vector<fs::path> attachments)
{
    // Codex alone gets a log folder, because its run reports through JSON events written to a log.
    if (agent == CodeAgent::codex)
        co_return co_await codex_.start(std::move(prompt), std::move(folder), std::move(attachments),
                                        places_.support / "codex");
    co_return co_await claude_.start(std::move(prompt), std::move(folder), std::move(attachments));
}

Task<std::optional<QString>> CodingSessions::handOver(std::optional<QString> text, std::optional<QString> folder,
                                                      std::optional<QString> agentWord, std::function<QString()> sender,
                                                      std::vector<fs::path> attachments)
{
    std::optional<CodeAgent> agent;
    // A missing word means Claude. Any other unknown word, "Claude" with a capital included,
    // leaves `agent` empty and is answered with a request to update.
    if (!agentWord || *agentWord == u"claude")
        agent = CodeAgent::claude;
    else if (*agentWord == u"codex")
        agent = CodeAgent::codex;
    if (!agent)
        co_return tx("Zaktualizuj Plivok na Macu");
    // Empty text counts as no folder, so the check below is skipped.
    if (folder && folder->isEmpty())
        folder.reset();
    if (folder) {
        const auto offered = co_await projectFolders();
        if (std::ranges::find(offered, *folder, &ProjectFolder::path) == offered.end()) {
            log.notice("paczka dla agenta odrzucona: folder spoza listy");
            co_return agent == CodeAgent::codex ? tx("Otwórz ten folder raz w Codexie")
                                                : tx("Otwórz ten folder raz w Claude Code");
        }
    }
    const QString from = sender ? sender() : QStringLiteral("iPhone");
    bool filed = false;
    if (drop_) {
        // Local copies for the `[=]` closure: naming a member there would capture `this` instead.
        const auto drop = drop_;
        const auto textFolder = places_.downloads / "Plivok";
        const auto settings = places_.home / ".claude/settings.json";
        const auto at = clock_.now();
        try {
            co_await offThread(
                [=] {
                    (void)drop->put(attachments, text, textFolder, folder, from, at);
                    // The things are already filed at this point. Without this inner catch, a hook
                    // that cannot be written would count as a failed hand-over and the attachments
                    // would be deleted below.
                    try {
                        (void)drop->installHook(settings);
                    } catch (const std::exception& error) {
                        log.error("hak Claude Code niezapisany: %1", QString::fromUtf8(error.what()));
                    }
                },
                files_);
            filed = true;
        } catch (const std::exception& error) {
            log.error("rzeczy dla agenta niezapisane: %1", QString::fromUtf8(error.what()));
        }
    }
    if (filed)
        co_return std::nullopt;
    // Also reached when there is no drop. The error code keeps one file that cannot be removed
    // from ending the loop.
    for (const auto& file : attachments) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
    co_return tx("Mac nie zapisał rzeczy dla Claude");
}

} // namespace plivok
