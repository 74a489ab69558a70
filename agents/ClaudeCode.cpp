/*
 * Drives the claude tool as a child process and reads its state from the text it prints. Each
 * command goes through run(), which lends the child a temporary output file and hands back the
 * cleaned text. start() takes the background id from the launch output, then polls the listing for
 * the session id and the logs for the web link. stop() also trusts the listing rather than the
 * command's own result. turnCount() alone bypasses the tool and reads the transcript from disk.
 */
#include "agents/ClaudeCode.h"

#include "agents/ProjectFolders.h"
#include "agents/SessionError.h"
#include "agents/SessionText.h"
#include "agents/ToolArguments.h"
#include "platform/Folders.h"

#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace plivok {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The command's output file, gone however the run ends.
struct OutputFile {
    fs::path path;
    explicit OutputFile(const fs::path& folder)
        : path(folder
               / ("pliv-claude-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".log"))
    {
        // O_EXCL refuses a name that already exists, and mode 0600 keeps the output to the owner.
        // The descriptor closes at once because only the path is handed to the runner. If this
        // fails nothing was created, so it does not matter that the destructor is skipped.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::system_error(errno, std::generic_category(), "command output");
        ::close(fd);
    }
    // A copy would remove the same path a second time, possibly while the other still needs it.
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        // The overload with an error code does not throw, which matters in a destructor.
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

} // namespace

ClaudeCode::ClaudeCode(const AgentPlaces& places, ProcessRunner& runner, Clock& clock)
    : places_(places), runner_(runner), clock_(clock)
{
}

Task<ClaudeCode::Result> ClaudeCode::run(std::vector<QString> arguments, QString folder, Duration timeLimit,
                                         bool loginShell)
{
    const auto tool = places_.claudeExecutable();
    if (!tool)
        throw SessionError(SessionError::Case::notInstalled, CodeAgent::claude);
    ToolArguments::check(arguments, CodeAgent::claude);
    // Lives in the coroutine's frame, so the file outlasts the wait below and goes on return and
    // on throw alike.
    const OutputFile output(Folders::ensurePrivate(places_.temporary));

    ProcessRun spec;
    spec.environment = places_.environment;
    spec.environment[QStringLiteral("NO_COLOR")] = QStringLiteral("1");
    if (loginShell) {
        spec.program = places_.shell;
        // After -c and the script, the shell takes "pliv" as $0, the folder as $1 and the tool's
        // own arguments from $2 on. The script shifts the folder away and passes the rest as "$@",
        // so quotes, spaces or dollar signs in a prompt are not parsed by the shell.
        spec.arguments = {QStringLiteral("-l"), QStringLiteral("-c"), QString::fromLatin1(launchScript),
                          QStringLiteral("pliv"), folder};
        spec.arguments.insert(spec.arguments.end(), arguments.begin(), arguments.end());
        spec.environment[QStringLiteral("PLIV_CLAUDE")] = QString::fromStdString(tool->string());
    } else {
        spec.program = *tool;
        spec.arguments = std::move(arguments);
        spec.folder = folder.toStdString();
    }
    spec.outputFile = output.path;
    spec.timeLimit = timeLimit;

    const auto ended = co_await runner_.run(std::move(spec));
    // 97 is the launch script's own code for a failed cd. A run ended by a signal has no exit code
    // to compare, so that is ruled out first.
    if (!ended.status.signal && ended.status.code == 97)
        throw SessionError(SessionError::Case::missingFolder, CodeAgent::claude);
    QFile file(output.path);
    // An output file that cannot be opened gives empty text, not an error; the exit status is
    // still reported.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    co_return Result{ended.status, SessionText::stripTerminalCodes(QString::fromUtf8(bytes))};
}

Task<std::optional<std::vector<AgentInfo>>> ClaudeCode::listAgents()
{
    try {
        // The exit status is not looked at: whether the output reads as a listing decides. Any
        // exception, a missing tool included, becomes an empty answer.
        const auto listed = co_await run({QStringLiteral("agents"), QStringLiteral("--json"), QStringLiteral("--all")},
                                         QString::fromStdString(places_.home.string()), 15s, false);
        co_return AgentInfo::listing(listed.output);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

Task<std::optional<AgentInfo>> ClaudeCode::agent(QString backgroundID)
{
    // Empty both when the listing failed and when no run matches. A caller that must tell these
    // apart uses listAgents(), as stop() does.
    const auto runs = co_await listAgents();
    if (!runs)
        co_return std::nullopt;
    for (const auto& run : *runs)
        if (run.isBackground() && run.backgroundID == backgroundID)
            co_return run;
    co_return std::nullopt;
}

std::vector<QString> ClaudeCode::launchArguments(const QString& name, const QString& folder,
                                                 const std::vector<fs::path>& attachments, const QString& prompt)
{
    // Joined with "=", the name stays within one argument even if it begins with a dash.
    std::vector<QString> arguments{QStringLiteral("--bg"), QStringLiteral("--permission-mode"), QStringLiteral("auto"),
                                   QStringLiteral("--remote-control=") + name, QStringLiteral("--name=") + name};
    std::vector<QString> extra;
    extra.reserve(attachments.size());
    for (const auto& file : attachments)
        extra.push_back(QString::fromStdString(file.parent_path().string()));
    // unique() drops only neighbouring duplicates, so the folders must be sorted first.
    std::ranges::sort(extra);
    extra.erase(std::ranges::unique(extra).begin(), extra.end());
    // Folders below the working folder need no grant of their own. The added slash keeps siblings
    // apart: with "/w/app", "/w/app/img" is skipped but "/w/application" is passed.
    for (const auto& more : extra)
        if (!more.startsWith(folder + u'/'))
            arguments.insert(arguments.end(), {QStringLiteral("--add-dir"), more});
    // "--" ends the options, so a prompt that starts with a dash is still read as text.
    arguments.insert(arguments.end(), {QStringLiteral("--"), SessionText::promptWithAttachments(prompt, attachments)});
    return arguments;
}

Task<PlivSession> ClaudeCode::start(QString prompt, QString folder, std::vector<fs::path> attachments)
{
    std::error_code error;
    if (!fs::is_directory(folder.toStdString(), error))
        throw SessionError(SessionError::Case::missingFolder, CodeAgent::claude);
    const QString name = SessionText::sessionName(prompt);
    const auto launched = co_await run(launchArguments(name, folder, attachments, prompt), folder, 30s, true);
    // Tested before the exit status, so that an untrusted folder gets its own error and not the
    // general one.
    if (launched.output.contains(u"not trusted", Qt::CaseInsensitive))
        throw SessionError(SessionError::Case::untrusted, CodeAgent::claude);
    if (!launched.status.succeeded())
        throw SessionError(SessionError::Case::failed, CodeAgent::claude);
    // Takes six or more lower-case hex digits after the word, with any punctuation or spaces
    // between: "backgrounded: 7f3a9c21" gives "7f3a9c21".
    static const QRegularExpression backgrounded(QStringLiteral("backgrounded\\W+([0-9a-f]{6,})"));
    const auto found = backgrounded.match(launched.output);
    if (!found.hasMatch())
        throw SessionError(SessionError::Case::failed, CodeAgent::claude);
    const QString backgroundID = found.captured(1);

    // The background id stands in when eight listings, half a second apart, show no session id.
    // turnCount() builds the transcript's file name from this value.
    QString sessionID = backgroundID;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const auto run = co_await agent(backgroundID);
        if (run && run->sessionID) {
            sessionID = *run->sessionID;
            break;
        }
        co_await clock_.sleep(500ms);
    }

    std::optional<QString> link;
    if (places_.webHost && !places_.webHost->isEmpty()) {
        // The host is escaped so that its dots match only dots.
        const QRegularExpression page(QStringLiteral("https://") + QRegularExpression::escape(*places_.webHost)
                                      + QStringLiteral("/code/session_[A-Za-z0-9]+"));
        // The session already runs by now, so a missing link is no failure: errors are swallowed
        // and the field stays empty. Fourteen tries with no sleep after the last make at most 13
        // seconds of sleeping, plus up to 10 seconds for each logs call.
        for (int attempt = 0; attempt < 14 && !link; ++attempt) {
            try {
                const auto logs = co_await run({QStringLiteral("logs"), backgroundID},
                                               QString::fromStdString(places_.home.string()), 10s, true);
                if (const auto match = page.match(logs.output); match.hasMatch())
                    link = match.captured(0);
            } catch (const std::exception&) {
            }
            if (!link && attempt < 13)
                co_await clock_.sleep(1s);
        }
    }

    PlivSession session;
    session.id = sessionID;
    session.backgroundID = backgroundID;
    session.name = name;
    session.prompt = prompt;
    session.folder = folder;
    session.link = link;
    for (const auto& file : attachments)
        session.attachments.push_back(QString::fromStdString(file.string()));
    session.date = ReferenceTime::from(clock_.now());
    co_return session;
}

Task<bool> ClaudeCode::stop(PlivSession session)
{
    const QString home = QString::fromStdString(places_.home.string());
    // A failed or timed-out stop command is ignored, because the listings below decide the answer.
    try {
        (void)co_await run({QStringLiteral("stop"), session.backgroundID}, home, 15s, false);
    } catch (const std::exception&) {
    }
    for (int poll = 0; poll < 10; ++poll) {
        const auto runs = co_await listAgents();
        if (!runs)
            co_return false; // nothing says it went
        const auto run = std::ranges::find_if(*runs, [&](const AgentInfo& entry) {
            return entry.isBackground() && entry.backgroundID == session.backgroundID;
        });
        // A run counts as gone when it is no longer listed or is listed without a process id. Ten
        // polls with 400 ms after each give it about four seconds, plus the time of the listings.
        if (run == runs->end() || !run->pid)
            co_return true;
        co_await clock_.sleep(400ms);
    }
    co_return false;
}

std::optional<std::int64_t> ClaudeCode::turnCount(const PlivSession& session) const
{
    const auto transcript = places_.home / ".claude/projects"
                            / ProjectFolders::transcriptFolderName(session.folder).toStdString()
                            / (session.id.toStdString() + ".jsonl");
    QFile file(transcript);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it had when a read fails, so without this test a partial count would
    // pass for the full one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    static constexpr QByteArrayView marker = R"("subtype":"turn_duration")";
    std::int64_t count = 0;
    // Counts the exact bytes of the marker without parsing any JSON, each search starting just
    // past the previous match.
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + marker.size()))
        ++count;
    return count;
}

} // namespace plivok
