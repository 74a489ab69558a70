/*
 * Stands in for the desktop, the confirmation dialogs, the login entry and the agent integration
 * when a Station is tested. Each fake keeps its answers in public fields that a test sets
 * beforehand, and records calls in public lists or counters that the test reads afterwards.
 * FakeAgents also takes a Clock, so its delays pass when the test moves that clock.
 */
#pragma once

#include "app/hub/StationPorts.h"
#include "base/Clock.h"

#include <deque>

namespace plivok::test {

// Records what the Station hands to the desktop; each handler answers as told.
class FakeDesktop final : public DesktopHandlers {
public:
    // Links, folders and reveals share one list, so a test can compare their order too; the
    // "folder:" and "reveal:" prefixes tell them apart. Those two leave raise at its default of
    // true.
    struct Opened {
        QString what;
        bool raise = true;
        friend bool operator==(const Opened&, const Opened&) = default;
    };
    Task<bool> openLink(QUrl link, bool raise) override
    {
        opened.push_back({link.toString(QUrl::FullyEncoded), raise});
        co_return linksOpen;
    }
    Task<bool> openFolder(std::filesystem::path folder) override
    {
        opened.push_back({QStringLiteral("folder:") + QString::fromStdString(folder.string())});
        co_return foldersOpen;
    }
    Task<bool> reveal(std::filesystem::path item) override
    {
        opened.push_back({QStringLiteral("reveal:") + QString::fromStdString(item.string())});
        co_return revealWorks;
    }
    std::optional<QString> frontmostApp() const override { return front; }
    std::optional<QString> handlerOf(const QString& scheme) const override
    {
        // Any scheme but "claude" has no handler, even when resumeHandler is set.
        return scheme == u"claude" ? resumeHandler : std::nullopt;
    }

    std::vector<Opened> opened;
    bool linksOpen = true;
    bool foldersOpen = true;
    bool revealWorks = true;
    std::optional<QString> front;
    std::optional<QString> resumeHandler;
};

class FakeConfirmations final : public Confirmations {
public:
    Task<bool> ask(Confirmation question) override
    {
        // The question is recorded whatever the answer, so a refused one still counts as asked.
        asked.push_back(question);
        co_return answer;
    }
    void tell(QString message, QString detail) override { told.push_back({std::move(message), std::move(detail)}); }
    void beep() override { ++beeps; }
    std::vector<Confirmation> asked;
    std::vector<std::pair<QString, QString>> told;
    bool answer = true;
    int beeps = 0;
};

class FakeLogin final : public LoginStart {
public:
    bool enabled() const override { return on; }
    void enable() override
    {
        // Counts attempts, not successes: with writable false, one call leaves enables at 1 and on
        // at false, and throws.
        ++enables;
        if (!writable)
            throw std::runtime_error("read-only");
        on = true;
    }
    void disable() override
    {
        if (!writable)
            throw std::runtime_error("read-only");
        on = false;
    }
    std::filesystem::path folder() const override { return "/autostart"; }
    bool on = false;
    bool writable = true;
    int enables = 0;
};

// The agent integration as far as sessions go: runs as told, stops recorded, a watch that waits.
class FakeAgents final : public AgentSessions {
public:
    explicit FakeAgents(Clock& clock) : clock_(clock) {}
    Task<std::vector<ProjectFolder>> projectFolders() override { co_return std::vector<ProjectFolder>{}; }
    Task<std::vector<CodeAgent>> installedAgents() override { co_return std::vector<CodeAgent>{}; }
    Task<PlivResponse> startSession(PlivRequest, std::vector<std::filesystem::path>, QString prompt, QString folder,
                                    CodeAgent agent, std::vector<ProjectFolder>) override
    {
        // The request, the files and the folder list are dropped; a test sees the prompt, folder
        // and agent.
        started.push_back({std::move(prompt), std::move(folder), agent});
        co_return PlivResponse{};
    }
    Task<PlivResponse> handOver(PlivRequest, std::vector<std::filesystem::path>) override { co_return PlivResponse{}; }
    Task<std::optional<Run>> claudeRun(QString) override
    {
        // Without a delay the answer comes with no suspension. With one, run is read after the
        // sleep, so a test may still change it during the wait.
        if (runAnswersAfter)
            co_await clock_.sleep(*runAnswersAfter);
        co_return run;
    }
    Task<bool> stopRun(PlivSession session) override
    {
        stopped.push_back(session.backgroundID);
        co_return stops;
    }
    Task<void> watch() override
    {
        ++watches;
        // Ties the count to the coroutine's frame: the destructor runs when the sleep ends and
        // also when the task is dropped halfway, so watching holds the watches alive now, while
        // watches holds those ever begun.
        struct Live {
            int& count;
            explicit Live(int& c) : count(c) { ++count; }
            ~Live() { --count; }
        } live{watching};
        co_await clock_.sleep(std::chrono::hours{1});
    }

    struct Started {
        QString prompt;
        QString folder;
        CodeAgent agent;
    };
    std::optional<Run> run;
    /// The tool takes this long to list its runs.
    std::optional<Duration> runAnswersAfter;
    /// What stopping a run reports.
    bool stops = true;
    std::vector<Started> started;
    std::vector<QString> stopped;
    int watches = 0;
    int watching = 0;

private:
    // Held by reference, so the clock must outlive this object and its unfinished tasks.
    Clock& clock_;
};

} // namespace plivok::test
