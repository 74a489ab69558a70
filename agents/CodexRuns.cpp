/*
 * Runs Codex as a child process that writes JSON events to a log, and learns how it fares by
 * rereading that log. start() checks everything it can first, launches, waits for the thread's id,
 * then watches briefly for an early failure before it returns a session. The process handles are
 * kept by pid, so isRunning() can ask them directly and exitError() can find the one to end. The
 * functions at the bottom turn the log into events and pick out the id or the reason of a failure.
 */
#include "agents/CodexRuns.h"

#include "agents/CodexProjects.h"
#include "agents/SessionError.h"
#include "agents/SessionText.h"
#include "agents/ToolArguments.h"
#include "platform/Folders.h"

#include <QFile>
#include <QUuid>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <set>

namespace plivok {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::optional<QString> textAt(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    // A value of another type counts as absent, since get() would throw on it.
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

bool hasType(const nlohmann::json& event, std::string_view type)
{
    const auto found = event.find("type");
    return found != event.end() && found->is_string() && found->get_ref<const std::string&>() == type;
}

bool endsInCodex(const std::string& path)
{
    // The slash makes it match a whole file name: "/usr/bin/codex" passes, "/usr/bin/mycodex" does
    // not.
    return path.ends_with("/codex");
}

// Also a Codex that runs as a script, whose executable is its interpreter.
bool isCodexProcess(pid_t pid)
{
    if (const auto executable = ProcessRunner::executableOf(pid); executable && endsInCodex(executable->string()))
        return true;
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The kernel separates the arguments with zero bytes. Only the first two are compared, the
    // interpreter and its script, so a later argument that happens to end in "/codex" does not
    // count.
    const auto words = file.read(65536).split('\0');
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i)
        if (endsInCodex(words[i].toStdString()))
            return true;
    return false;
}

} // namespace

CodexRuns::CodexRuns(const AgentPlaces& places, ProcessRunner& runner, Clock& clock)
    : places_(places), runner_(runner), clock_(clock)
{
}

CodexRuns::~CodexRuns() = default;

std::vector<QString> CodexRuns::arguments(const QString& prompt, const std::vector<fs::path>& attachments)
{
    static const std::set<QString> images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                          QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("heic")};
    std::vector<QString> words{QStringLiteral("exec"), QStringLiteral("--json"), QStringLiteral("--approve-for-me"),
                               QStringLiteral("--skip-git-repo-check")};
    for (const auto& file : attachments) {
        // The extension keeps its dot, so ".PNG" becomes "png" and matches. The dot test also
        // guards sliced(1) against a file with no extension. Attachments of other kinds get no
        // option here and are left to promptWithAttachments(), which receives the whole list.
        auto extension = QString::fromStdString(file.extension().string());
        if (extension.startsWith(u'.') && images.contains(extension.sliced(1).toLower()))
            words.insert(words.end(), {QStringLiteral("--image"), QString::fromStdString(file.string())});
    }
    // "--" ends the options, so neither a dash at the start of the prompt nor the --image before
    // it can change how the prompt is read.
    words.insert(words.end(), {QStringLiteral("--"), SessionText::promptWithAttachments(prompt, attachments)});
    return words;
}

Task<PlivSession> CodexRuns::start(QString prompt, QString folder, std::vector<fs::path> attachments,
                                   fs::path logFolder)
{
    const auto tool = places_.codexExecutable();
    if (!tool)
        throw SessionError(SessionError::Case::notInstalled, CodeAgent::codex);
    std::error_code error;
    if (!fs::is_directory(folder.toStdString(), error))
        throw SessionError(SessionError::Case::missingFolder, CodeAgent::codex);
    // The folder must match the configured path character for character. This and the checks
    // around it run before any log or process exists, so a refusal leaves nothing behind.
    if (!CodexProjects::isTrusted(folder, places_.home))
        throw SessionError(SessionError::Case::untrusted, CodeAgent::codex);
    const auto words = arguments(prompt, attachments);
    ToolArguments::check(words, CodeAgent::codex);

    Folders::ensurePrivate(logFolder);
    const fs::path log =
        logFolder / (QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".jsonl");
    // Creating the log ahead of the launch gives it mode 0600 from the start.
    if (const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0)
        ::close(fd);

    ProcessSpec spec;
    spec.program = places_.shell;
    // The shell takes "pliv" as $0, the folder as $1 and the tool's words after them, so the
    // prompt is passed as an argument and not parsed as script. The tool's path travels in
    // PLIV_CODEX.
    spec.arguments = {QStringLiteral("-l"), QStringLiteral("-c"), QString::fromLatin1(launchScript),
                      QStringLiteral("pliv"), folder};
    spec.arguments.insert(spec.arguments.end(), words.begin(), words.end());
    spec.environment = places_.environment;
    spec.environment[QStringLiteral("NO_COLOR")] = QStringLiteral("1");
    spec.environment[QStringLiteral("PLIV_CODEX")] = QString::fromStdString(tool->string());
    const auto process = std::make_shared<RunningProcess>(runner_.start(spec, log, log));
    processes_[process->pid()] = process;

    const auto deadline = clock_.now() + 30s;
    std::optional<QString> thread;
    // The log is read before the process is checked, so a run that has named its thread and
    // already ended still counts as started. When the 30 seconds run out, exitError() also ends
    // the process.
    while (!thread) {
        if (clock_.now() >= deadline)
            std::rethrow_exception(exitError(*process, log));
        thread = threadID(events(log, readLimit));
        if (thread)
            break;
        if (!process->running())
            std::rethrow_exception(exitError(*process, log));
        co_await clock_.sleep(200ms);
    }

    // A turn can fail just after the thread starts, so the run is watched for up to five seconds,
    // less if it ends or reports a failure.
    const auto watchEnd = clock_.now() + 5s;
    while (clock_.now() < watchEnd && process->running()) {
        if (turnFailure(events(log, readLimit)))
            break;
        co_await clock_.sleep(200ms);
    }
    // Read once more, because the process may have written its last events just before it ended.
    // The process is told to end first, as it can outlive its failed turn. An empty message means
    // a failure without a stated reason.
    if (const auto failure = turnFailure(events(log, readLimit))) {
        end(process);
        if (failure->isEmpty())
            throw SessionError(SessionError::Case::failed, CodeAgent::codex);
        throw SessionError(SessionError::Case::refused, CodeAgent::codex, *failure);
    }
    // A run that already ended with success is still a valid session; only a bad exit is an error.
    if (!process->running() && !process->exit()->succeeded())
        std::rethrow_exception(exitError(*process, log));

    PlivSession session;
    // Codex has one id for a thread, so it fills both fields.
    session.id = *thread;
    session.backgroundID = *thread;
    session.name = SessionText::sessionName(prompt);
    session.prompt = prompt;
    session.folder = folder;
    for (const auto& file : attachments)
        session.attachments.push_back(QString::fromStdString(file.string()));
    session.date = ReferenceTime::from(clock_.now());
    session.agent = CodeAgent::codex;
    session.pid = std::int32_t(process->pid());
    session.log = QString::fromStdString(log.string());
    co_return session;
}

std::exception_ptr CodexRuns::exitError(const RunningProcess& process, const fs::path& log)
{
    // Still running here means the caller gave up waiting. The map is searched for the shared
    // pointer, which end() needs and the plain reference cannot give.
    if (process.running()) {
        for (const auto& [pid, kept] : processes_)
            if (pid == process.pid())
                end(kept);
        return std::make_exception_ptr(SessionError(SessionError::Case::failed, CodeAgent::codex));
    }
    const auto status = process.exit();
    if (status && !status->signal && status->code == 97)
        return std::make_exception_ptr(SessionError(SessionError::Case::missingFolder, CodeAgent::codex));
    // The failed turn's own message wins over the last error event. With neither, or with an empty
    // text, the general error is used.
    const auto all = events(log, readLimit);
    auto detail = turnFailure(all);
    if (!detail)
        detail = lastError(all);
    if (!detail || detail->isEmpty())
        return std::make_exception_ptr(SessionError(SessionError::Case::failed, CodeAgent::codex));
    return std::make_exception_ptr(SessionError(SessionError::Case::refused, CodeAgent::codex, *detail));
}

// Asks the process to end and, if it still runs three seconds later, kills it. Does nothing for
// one that has already ended.
void CodexRuns::end(const std::shared_ptr<RunningProcess>& process)
{
    if (!process->running())
        return;
    process->terminate();
    // Timers that have fired are dropped here, so the list does not grow with every run that is
    // ended.
    std::erase_if(kills_, [](const Timer& kill) { return !kill.pending(); });
    // The weak pointer keeps a waiting timer from holding on to the process. The negative pid
    // sends the signal to the whole process group, so children of the tool go as well.
    kills_.push_back(clock_.after(3s, [weak = std::weak_ptr(process)] {
        if (const auto still = weak.lock(); still && still->running())
            ::kill(-still->pid(), SIGKILL);
    }));
}

bool CodexRuns::isRunning(const PlivSession& session)
{
    if (!session.pid)
        return false;
    const auto found = processes_.find(pid_t(*session.pid));
    // A process started by this object is judged by its handle, not by its pid, which the system
    // may reuse. Once it has ended, the handle is dropped.
    if (found != processes_.end()) {
        if (found->second->running())
            return true;
        processes_.erase(found);
        return false;
    }
    // With no handle the pid may by now belong to another program, so it must also look like
    // Codex.
    return ProcessRunner::exists(pid_t(*session.pid)) && isCodexProcess(pid_t(*session.pid));
}

std::vector<nlohmann::json> CodexRuns::events(const fs::path& log, qsizetype limit)
{
    std::vector<nlohmann::json> found;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    // Reads at most `limit` bytes from the start of the log, so events beyond that are not seen.
    const QByteArray bytes = file.read(limit);
    for (const auto& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        // Parses without exceptions. A last line that is only half written is skipped, and a later
        // call reads it whole because each call starts from the top.
        auto parsed = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object())
            found.push_back(std::move(parsed));
    }
    return found;
}

std::optional<QString> CodexRuns::threadID(const std::vector<nlohmann::json>& events)
{
    // The first thread.started event decides: if it has no text id, the answer is empty even if
    // another follows.
    for (const auto& event : events)
        if (hasType(event, "thread.started"))
            return textAt(event, "thread_id");
    return std::nullopt;
}

std::optional<QString> CodexRuns::lastError(const std::vector<nlohmann::json>& events)
{
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (hasType(*it, "error"))
            return textAt(*it, "message");
    return std::nullopt;
}

// An empty result means no turn failed; an empty string means one did but gave no reason. The
// first failed turn counts: its own message is used if it has one, otherwise that of the last
// error event.
std::optional<QString> CodexRuns::turnFailure(const std::vector<nlohmann::json>& events)
{
    for (const auto& event : events) {
        if (!hasType(event, "turn.failed"))
            continue;
        const auto error = event.find("error");
        if (error != event.end() && error->is_object())
            if (auto message = textAt(*error, "message"))
                return message;
        return lastError(events).value_or(QString());
    }
    return std::nullopt;
}

} // namespace plivok
