/*
 * Starts child processes and learns of their end on the event loop, through a pidfd and a notifier
 * for each child. Both run and start resolve the program, open its descriptors, then go through
 * spawn and Child::of. After that, run collects output in an ActiveRun until reap calls finish,
 * while start returns a handle. A child whose task or handle goes first passes to the shared
 * Owner, which keeps it until it is reaped. Nothing here locks, so it all belongs on one thread
 * with a running event loop.
 */
#include "platform/Process.h"

#include "base/Log.h"
#include "base/SystemError.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plivok {

namespace {

constexpr Log log{"procesy"};

// Takes the pointer by reference and clears it, so a second call does nothing. Callers retire a
// notifier before closing its descriptor, as the number may soon name another file.
void retire(QSocketNotifier*& notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->deleteLater(); // this may run inside the notifier's own signal
    notifier = nullptr;
}

// A descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Moving onto itself is harmless: the exchange empties fd_ first, so reset closes nothing and
    // puts the number back.
    Fd& operator=(Fd&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Fd() { reset(); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

Fd openOrThrow(const std::filesystem::path& path, int flags, mode_t mode = 0)
{
    // Close-on-exec keeps the descriptor out of unrelated children; spawn hands it on by an
    // explicit copy.
    Fd fd{::open(path.c_str(), flags | O_CLOEXEC, mode)};
    if (fd.get() < 0)
        throw ProcessError(
            ProcessError::Code::cannotStart,
            QStringLiteral("cannot open %1: %2").arg(QString::fromStdString(path.string()), systemErrorText(errno)));
    return fd;
}

// Gives the read end first, then the write end. Only the read end is non-blocking, because drain
// reads until nothing is left; the child's end keeps the ordinary blocking behaviour that programs
// expect.
std::pair<Fd, Fd> makePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw ProcessError(ProcessError::Code::cannotStart, QStringLiteral("no pipe: %1").arg(systemErrorText(errno)));
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    return {Fd{ends[0]}, Fd{ends[1]}};
}

// Standard input as a sealed in-memory file: the child reads it at its own pace and nothing here can
// block on it or be killed by SIGPIPE.
Fd inputFile(const QByteArray& bytes)
{
    Fd fd{::memfd_create("input", MFD_CLOEXEC)};
    if (fd.get() < 0)
        throw ProcessError(ProcessError::Code::cannotStart,
                           QStringLiteral("no input file: %1").arg(systemErrorText(errno)));
    // A write may take only part: if 6 of 10 bytes go in, the next turn writes the 4 from offset
    // 6.
    for (qsizetype at = 0; at < bytes.size();) {
        const auto n = ::write(fd.get(), bytes.constData() + at, std::size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ProcessError(ProcessError::Code::cannotStart,
                               QStringLiteral("input: %1").arg(systemErrorText(errno)));
        at += n;
    }
    ::lseek(fd.get(), 0, SEEK_SET);
    // The rewind above is needed because the child's copy shares this file offset: after 10 bytes
    // were written it would start at 10 and read nothing.
    return fd;
}

// The caller keeps its descriptors; the child gets copies of them as 0, 1 and 2. `out` and `err`
// may be the same number, which sends both streams to one place.
pid_t spawn(const std::filesystem::path& program, const ProcessSpec& spec, int in, int out, int err, bool session)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Frees both objects on every way out, also when a throw leaves the function.
    struct Cleanup {
        posix_spawn_file_actions_t& actions;
        posix_spawnattr_t& attributes;
        ~Cleanup()
        {
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
        }
    } cleanup{actions, attributes};

    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    // File actions run in the order added, so this must follow the copies: earlier, it would close
    // the very descriptors they are made from.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const auto folder = spec.folder ? spec.folder->string() : std::string();
    if (spec.folder)
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    // Its own process group (or session), so that a limit reaches whatever it started; signals as new.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The system does not let the action of these two be changed, so they stay out of the set to
    // reset.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Either way the child leads a group whose id is its own pid, and signalGroup relies on that
    // when it signals -pid.
    flags |= session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setflags(&attributes, flags);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> words{program.string()};
    for (const auto& argument : spec.arguments)
        words.push_back(argument.toStdString());
    std::vector<std::string> variables;
    variables.reserve(spec.environment.size());
    for (const auto& [name, value] : spec.environment)
        variables.push_back((name + u'=' + value).toStdString());
    // The list points into the strings without copying them, so the vectors must stay unchanged
    // until the spawn. Two texts give three entries, the last being the null that ends the list.
    auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        list.reserve(texts.size() + 1);
        for (auto& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    auto argv = pointers(words);
    auto envp = pointers(variables);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the message is made from that and not from
    // errno.
    if (const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()))
        throw ProcessError(
            ProcessError::Code::cannotStart,
            QStringLiteral("%1: %2").arg(QString::fromStdString(program.filename().string()), systemErrorText(failed)));
    return pid;
}

std::filesystem::path resolve(const ProcessSpec& spec)
{
    if (auto found = ProcessRunner::find(spec.program, spec.searchPath))
        return *found;
    throw ProcessError(ProcessError::Code::notFound, QString::fromStdString(spec.program.string()));
}

} // namespace

ProcessError::ProcessError(Code code, const QString& detail) : std::runtime_error(detail.toStdString()), code_(code) {}

// One child of this process, watched through a pidfd so that its end is seen on the event loop.
struct RunningProcess::Child {
    pid_t pid;
    int pidfd;
    QSocketNotifier* notifier = nullptr;
    // Empty until reap has collected the child; from then on signalGroup sends nothing.
    std::optional<ExitStatus> status;
    std::function<void()> onExit;

    // Takes over the pidfd, which becomes readable when the process ends; the destructor closes
    // it.
    Child(pid_t p, int fd) : pid(p), pidfd(fd)
    {
        notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { reap(); });
    }
    ~Child()
    {
        retire(notifier);
        ::close(pidfd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Works also for a child that has already ended, since an unreaped child keeps its pid. If no
    // pidfd can be had, the child is killed and reaped, so none is left running unwatched.
    static std::shared_ptr<Child> of(pid_t pid)
    {
        // Through syscall(): the C library's header of this release declares it without C linkage.
        const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) {
            // Saved first, because the calls below may overwrite errno.
            const int failed = errno;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            throw ProcessError(ProcessError::Code::cannotStart,
                               QStringLiteral("no pidfd: %1").arg(systemErrorText(failed)));
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        return std::make_shared<Child>(pid, fd);
    }

    // The pid stays ours until it is reaped here, so signals by pid cannot reach a stranger.
    void reap()
    {
        // The notifier, the handle's queries and run can all get here, so a repeated call must
        // change nothing.
        if (status)
            return;
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) != pid)
            return;
        // An exit with code 3 gives {3, no signal}; an end by SIGTERM gives {0, 15}.
        status = WIFSIGNALED(raw) ? ExitStatus{0, WTERMSIG(raw)} : ExitStatus{WEXITSTATUS(raw), std::nullopt};
        // A pidfd stays readable after the end, so an enabled notifier would fire again and again.
        notifier->setEnabled(false);
        // Moved to a local first: the callback may destroy this child, and onExit with it, while
        // it is still running. It also makes the callback run at most once.
        if (auto exited = std::exchange(onExit, {}))
            exited(); // may destroy this child
    }

    void signalGroup(int number) const
    {
        if (!status)
            ::kill(-pid, number);
    }
};

// Keeps the children that nobody waits for any more until they end.
struct RunningProcess::Owner : std::enable_shared_from_this<Owner> {
    Clock& clock;
    struct Orphan {
        std::shared_ptr<Child> child;
        Timer kill;
    };
    std::vector<Orphan> orphans;

    explicit Owner(Clock& c) : clock(c) {}

    // Keeps the child until its end is seen, with SIGKILL for its group after `killAfter` when
    // that is given. A child already reaped needs no keeper.
    void adopt(std::shared_ptr<Child> child, std::optional<Duration> killAfter)
    {
        if (child->status)
            return;
        Timer kill;
        if (killAfter)
            kill = clock.after(*killAfter, [child = std::weak_ptr(child)] {
                if (const auto alive = child.lock())
                    alive->signalGroup(SIGKILL);
            });
        // Neither capture owns anything: a shared pointer to the child, stored in the child's own
        // onExit, would keep it alive for ever. The raw pointer is only compared.
        child->onExit = [self = weak_from_this(), raw = child.get()] {
            if (const auto owner = self.lock())
                std::erase_if(owner->orphans, [raw](const Orphan& orphan) { return orphan.child.get() == raw; });
        };
        // Moved last, because the timer and the callback above are still made from `child`.
        orphans.push_back({std::move(child), std::move(kill)});
    }
};

namespace {

struct Capture {
    Fd fd;
    QSocketNotifier* notifier = nullptr;
    QByteArray data;
    qsizetype limit = 0;
    bool cut = false;

    ~Capture() { retire(notifier); }

    // Reads all that is there now and returns when the pipe is empty for the moment. End of file
    // or a real error closes the descriptor, and later calls then do nothing.
    void drain()
    {
        char buffer[65536];
        while (fd.get() >= 0) {
            const auto n = ::read(fd.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            if (n <= 0) {
                retire(notifier);
                fd.reset();
                return;
            }
            // With a limit of 10 and 8 bytes kept, a read of 5 has room for 2: those are appended,
            // the other 3 dropped and cut is set. A read that just fills the room does not set it.
            const auto room = std::max<qsizetype>(0, limit - data.size());
            data.append(buffer, std::min<qsizetype>(room, n));
            cut = cut || n > room;
        }
    }
    void watch()
    {
        // Nothing to watch when this stream goes to a file or into the other one.
        if (fd.get() < 0)
            return;
        notifier = new QSocketNotifier(fd.get(), QSocketNotifier::Read);
        // The lambda holds `this`, so a watched capture must not move; ActiveRun stays in place
        // behind its shared_ptr.
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { drain(); });
    }
};

struct ActiveRun {
    Completion<ProcessResult> done;
    std::shared_ptr<RunningProcess::Child> child;
    Capture output, errors;
    bool timedOut = false;
    Duration killGrace{};
    Timer limit, grace;

    void finish()
    {
        // The child's end may be seen before the last pipe data, so what is left is read here. It
        // does not wait for end of file, which a descendant holding the pipe could put off.
        output.drain();
        errors.drain();
        if (timedOut)
            ::kill(-child->pid, SIGKILL); // whatever it left behind in its group
        ProcessResult result;
        result.status = *child->status;
        result.timedOut = timedOut;
        result.output = std::move(output.data);
        result.errors = std::move(errors.data);
        result.outputCut = output.cut;
        result.errorsCut = errors.cut;
        const auto completion = done;
        completion.succeed(std::move(result));
    }
};

// Held by the waiting task; when the task goes first, the child is ended and left to the runner.
struct RunGuard {
    std::shared_ptr<ActiveRun> run;
    std::weak_ptr<RunningProcess::Owner> owner;
    RunGuard(std::shared_ptr<ActiveRun> r, std::weak_ptr<RunningProcess::Owner> o)
        : run(std::move(r)), owner(std::move(o))
    {
    }
    // Leaves `run` empty in the source, so that destroying the moved-from guard does not end the
    // child.
    RunGuard(RunGuard&& other) noexcept : run(std::move(other.run)), owner(std::move(other.owner)) {}
    ~RunGuard()
    {
        if (!run || run->child->status)
            return;
        // Cleared first, so that the child's end no longer completes a task that has gone; adopt
        // then sets its own callback.
        run->child->onExit = {};
        run->child->signalGroup(SIGTERM);
        // Only the child is handed over, and the run with its captures can go. When the runner has
        // gone too, nobody is left to time the grace, so SIGKILL follows at once.
        if (const auto keeper = owner.lock())
            keeper->adopt(run->child, run->killGrace);
        else
            run->child->signalGroup(SIGKILL);
    }
};

} // namespace

RunningProcess::RunningProcess(std::shared_ptr<Child> child, std::weak_ptr<Owner> owner)
    : child_(std::move(child)), owner_(std::move(owner))
{
}
RunningProcess::RunningProcess(RunningProcess&&) noexcept = default;
RunningProcess& RunningProcess::operator=(RunningProcess&& other) noexcept
{
    if (this != &other) {
        RunningProcess previous(std::move(*this)); // handed to the runner as it goes
        child_ = std::move(other.child_);
        owner_ = std::move(other.owner_);
    }
    return *this;
}
RunningProcess::~RunningProcess()
{
    if (!child_)
        return;
    // No kill time is given: the process runs on, and the owner only waits to reap it.
    if (const auto owner = owner_.lock())
        owner->adopt(std::move(child_), std::nullopt);
}

pid_t RunningProcess::pid() const
{
    return child_ ? child_->pid : 0;
}

bool RunningProcess::running() const
{
    if (!child_)
        return false;
    // Asks the system now, so the answer is right even before the event loop has handled the
    // child's end.
    child_->reap();
    return !child_->status;
}

std::optional<ExitStatus> RunningProcess::exit() const
{
    if (!child_)
        return std::nullopt;
    child_->reap();
    return child_->status;
}

void RunningProcess::terminate() const
{
    if (child_)
        child_->signalGroup(SIGTERM);
}

ProcessRunner::ProcessRunner(Clock& clock) : owner_(std::make_shared<RunningProcess::Owner>(clock)) {}

// The weak references to the owner expire here, which is how a RunGuard that outlives the runner
// notices.
ProcessRunner::~ProcessRunner() = default;

// The spec is taken by value because a coroutine keeps its parameters in its own frame, where a
// reference could outlive its target.
Task<ProcessResult> ProcessRunner::run(ProcessRun spec)
{
    const auto program = resolve(spec);
    auto run = std::make_shared<ActiveRun>();
    run->killGrace = spec.killGrace;
    Fd input = spec.input ? inputFile(*spec.input) : openOrThrow("/dev/null", O_RDONLY);
    Fd outRead, outWrite, errRead, errWrite;
    if (spec.outputFile)
        outWrite = openOrThrow(*spec.outputFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
    else
        std::tie(outRead, outWrite) = makePipe();
    if (!spec.mergeErrors && !spec.outputFile)
        std::tie(errRead, errWrite) = makePipe();
    // With mergeErrors or an output file, both streams share outWrite and errRead stays empty, so
    // result.errors is empty as well.
    const int errorTarget = spec.mergeErrors || spec.outputFile ? outWrite.get() : errWrite.get();
    run->child = RunningProcess::Child::of(spawn(program, spec, input.get(), outWrite.get(), errorTarget, false));
    // While this process held a write end, the pipe could not reach end of file, even after the
    // child had gone.
    outWrite.reset();
    errWrite.reset();
    input.reset();
    run->output.fd = std::move(outRead);
    run->output.limit = spec.outputLimit;
    run->errors.fd = std::move(errRead);
    run->errors.limit = spec.errorLimit;
    run->output.watch();
    run->errors.watch();

    std::weak_ptr<RunningProcess::Owner> owner = owner_;
    Clock& clock = owner_->clock;
    const auto limit = spec.timeLimit;
    co_return co_await suspend<ProcessResult>([run, owner, limit, &clock](Completion<ProcessResult> done) {
        run->done = std::move(done);
        // Weak, because the run owns the child and the child owns this callback; a shared pointer
        // would close the circle.
        run->child->onExit = [weak = std::weak_ptr(run)] {
            if (const auto alive = weak.lock())
                alive->finish();
        };
        // With a limit of 10 s and a grace of 3 s, SIGTERM goes out at 10 s and SIGKILL at 13 s,
        // unless the child has been reaped by then.
        if (limit)
            run->limit = clock.after(*limit, [weak = std::weak_ptr(run), &clock] {
                const auto alive = weak.lock();
                if (!alive || alive->child->status)
                    return;
                alive->timedOut = true;
                alive->child->signalGroup(SIGTERM);
                alive->grace = clock.after(alive->killGrace, [weak] {
                    if (const auto still = weak.lock())
                        still->child->signalGroup(SIGKILL);
                });
            });
        // Comes last, because it may call finish at once, and that needs `done` and onExit in
        // place.
        run->child->reap(); // it may have ended already
        return RunGuard{run, owner};
    });
}

RunningProcess ProcessRunner::start(const ProcessSpec& spec, const std::filesystem::path& output,
                                    const std::filesystem::path& errors)
{
    const auto program = resolve(spec);
    const Fd input = openOrThrow("/dev/null", O_RDONLY);
    const Fd out = openOrThrow(output, O_WRONLY | O_CREAT | O_APPEND, 0600);
    // The paths are compared as written. Two spellings of one file are opened twice, and appending
    // keeps either stream from overwriting the other.
    const Fd err = errors == output ? Fd{} : openOrThrow(errors, O_WRONLY | O_CREAT | O_APPEND, 0600);
    const pid_t pid = spawn(program, spec, input.get(), out.get(), err.get() >= 0 ? err.get() : out.get(), true);
    log.info("uruchomiono proces %1 w osobnej sesji", pid);
    return RunningProcess{RunningProcess::Child::of(pid), owner_};
}

std::optional<std::filesystem::path> ProcessRunner::find(const std::filesystem::path& program,
                                                         const std::vector<std::filesystem::path>& searchPath)
{
    // stat follows links, so a link to an executable file counts; a folder does not, though it may
    // carry the execute permission.
    const auto runnable = [](const std::filesystem::path& path) {
        struct stat info{};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (program.is_absolute())
        return runnable(program) ? std::optional(program) : std::nullopt;
    // "tool" is looked up, while "bin/tool" and "./tool" give nothing.
    if (program.empty() || program.has_parent_path())
        return std::nullopt; // a relative path would depend on the current folder
    // The first match in the order of searchPath wins.
    for (const auto& folder : searchPath)
        if (folder.is_absolute() && runnable(folder / program))
            return folder / program;
    return std::nullopt;
}

std::map<QString, QString> ProcessRunner::currentEnvironment()
{
    std::map<QString, QString> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QString text = QString::fromLocal8Bit(*entry);
        const auto equals = text.indexOf(u'=');
        // Splits at the first equals sign: "A=b=c" gives A the value "b=c". An entry with no sign,
        // or nothing before it, is skipped, and the first of two equal names stays.
        if (equals > 0)
            variables.emplace(text.first(equals), text.sliced(equals + 1));
    }
    return variables;
}

bool ProcessRunner::exists(pid_t pid)
{
    // Signal 0 only checks and sends nothing. The test for a positive pid matters because 0 and
    // negative numbers address whole groups. A process that has ended but is not yet reaped still
    // counts.
    return pid > 0 && ::kill(pid, 0) == 0;
}

std::optional<std::filesystem::path> ProcessRunner::executableOf(pid_t pid)
{
    std::error_code error;
    // The link cannot be read once the process is gone or when access is refused, and both give
    // nothing. If the file was deleted, Linux adds " (deleted)" to the path.
    auto path = std::filesystem::read_symlink(std::filesystem::path("/proc") / std::to_string(pid) / "exe", error);
    if (error)
        return std::nullopt;
    return path;
}

} // namespace plivok
