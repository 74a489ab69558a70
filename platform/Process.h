#pragma once

#include "base/Clock.h"
#include "base/Task.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/types.h>
#include <vector>

namespace plivok {

class ProcessError : public std::runtime_error {
public:
    enum class Code {
        notFound,    // no executable file of that name on the given search path
        cannotStart, // the system refused to start it: a missing folder, a file it cannot run
    };
    ProcessError(Code code, const QString& detail);
    [[nodiscard]] Code code() const noexcept { return code_; }

private:
    Code code_;
};

/// How a child ended.
struct ExitStatus {
    int code = 0;              // the exit code, when no signal ended it
    std::optional<int> signal; // the signal that ended it
    [[nodiscard]] bool succeeded() const { return !signal && code == 0; }
    bool operator==(const ExitStatus&) const = default;
};

/// What to start. No shell is involved unless the program is one.
struct ProcessSpec {
    /// An absolute path, or a bare name looked up on `searchPath` alone.
    std::filesystem::path program;
    std::vector<QString> arguments;
    /// Absolute folders only; relative entries are skipped.
    std::vector<std::filesystem::path> searchPath;
    /// The child's whole environment: nothing is inherited unless the caller copies it in.
    std::map<QString, QString> environment;
    std::optional<std::filesystem::path> folder;
};

struct ProcessRun : ProcessSpec {
    /// Standard input; without it the child reads the null device.
    std::optional<QByteArray> input;
    /// Bytes kept of each output; the rest is read and dropped, so the child never blocks on it.
    qsizetype outputLimit = 1 << 20;
    qsizetype errorLimit = 1 << 20;
    /// Standard error goes into the output, interleaved as written.
    bool mergeErrors = false;
    /// Both outputs go to the end of this file (made 0600 when new) and nothing is kept here, so that
    /// a process the child leaves behind can go on writing after the run has ended.
    std::optional<std::filesystem::path> outputFile;
    /// After this the child and everything it started get SIGTERM, and SIGKILL after `killGrace`.
    std::optional<Duration> timeLimit;
    Duration killGrace = std::chrono::seconds{3};
};

struct ProcessResult {
    ExitStatus status;
    bool timedOut = false;
    QByteArray output, errors;
    bool outputCut = false, errorsCut = false;
};

/// A started process that is meant to outlive what started it, even the application: it has a session
/// of its own. Letting go of the handle leaves it running.
class RunningProcess {
public:
    RunningProcess() = default;
    RunningProcess(RunningProcess&&) noexcept;
    RunningProcess& operator=(RunningProcess&&) noexcept;
    ~RunningProcess();

    [[nodiscard]] pid_t pid() const;
    [[nodiscard]] bool running() const;
    /// How it ended; nothing while it runs.
    [[nodiscard]] std::optional<ExitStatus> exit() const;
    /// Sends SIGTERM to it and to everything in its session's group.
    void terminate() const;

    struct Child;
    struct Owner;
    RunningProcess(std::shared_ptr<Child> child, std::weak_ptr<Owner> owner);

private:
    std::shared_ptr<Child> child_;
    std::weak_ptr<Owner> owner_;
};

/// Starts child processes without ever waiting for one on the calling thread. Children are reaped here
/// as they end, also those whose task or handle has gone.
class ProcessRunner {
public:
    /// `clock` times the limits; it must outlive the runner.
    explicit ProcessRunner(Clock& clock);
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    /// Runs to the end and gives what it printed. Destroying the task ends the child: SIGTERM to its
    /// group at once, SIGKILL after the grace time.
    [[nodiscard]] Task<ProcessResult> run(ProcessRun spec);

    /// Starts a process in its own session, with standard input from the null device and its output
    /// appended to the given files (made 0600 when new; the same file may take both).
    [[nodiscard]] RunningProcess start(const ProcessSpec& spec, const std::filesystem::path& output,
                                       const std::filesystem::path& errors);

    /// The executable that `program` names: an absolute path as it is, a bare name on `searchPath`.
    [[nodiscard]] static std::optional<std::filesystem::path>
    find(const std::filesystem::path& program, const std::vector<std::filesystem::path>& searchPath);
    /// The environment of this process, for callers that hand it on.
    [[nodiscard]] static std::map<QString, QString> currentEnvironment();
    /// Whether a process of that id exists and this one may signal it.
    [[nodiscard]] static bool exists(pid_t pid);
    /// The executable that a process runs, while it can be read.
    [[nodiscard]] static std::optional<std::filesystem::path> executableOf(pid_t pid);

private:
    std::shared_ptr<RunningProcess::Owner> owner_;
};

} // namespace plivok
