/*
 * Passes links and files to xdg-open as fully encoded URLs, and turns every outcome into a bool. A
 * file is first tested by couldRun; one that might execute goes to reveal, which asks the file
 * manager over D-Bus and falls back to opening the parent folder. Both fallbacks end in launch,
 * the one place a process is started. The coroutines read the Opener's members, so it and the
 * runner it refers to must outlive the tasks.
 */
#include "platform/desktop/Opener.h"

#include "base/Await.h"
#include "base/Log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMimeDatabase>

#include <sys/stat.h>

namespace plivok {

namespace fs = std::filesystem;

namespace {

constexpr Log log{"otwieranie"};

// Types whose default handler may execute them rather than show them.
constexpr const char* runnableTypes[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-pie-executable",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/vnd.appimage",
    "application/x-java-archive",
    "application/x-perl",
    "application/x-ruby",
    "text/x-python",
    "text/x-python3",
    "application/x-python-bytecode",
    "application/x-ms-shortcut",
    "application/x-executable-script",
    "application/x-csh",
    "application/x-flatpakref",
    "application/vnd.flatpak.ref",
    "application/x-deb",
    "application/x-rpm",
    "application/x-bat",
    "application/x-ms-ne-executable",
};

} // namespace

Opener::Opener(ProcessRunner& runner, std::vector<fs::path> searchPath, std::map<QString, QString> environment)
    : runner_(runner), searchPath_(std::move(searchPath)), environment_(std::move(environment))
{
}

// Errs towards true, since a true answer only means the file is shown in its folder.
bool Opener::couldRun(const fs::path& file)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0)
        return true; // nothing to show for certain, so nothing is opened
    // Any one of the three execute bits is enough: mode 0644 passes on to the type check, 0755
    // stops here. Folders are left out because their execute bit means search permission.
    if (S_ISREG(info.st_mode) && (info.st_mode & 0111))
        return true;
    const QMimeDatabase types;
    const auto path = QString::fromStdString(file.string());
    // Name and content are judged together and then each alone, and one hit suffices. A shell
    // script named notes.txt is thus caught by its content even if its name says plain text. Using
    // inherits also catches subtypes of the listed types.
    for (const auto& type : {types.mimeTypeForFile(path, QMimeDatabase::MatchDefault),
                             types.mimeTypeForFile(path, QMimeDatabase::MatchContent),
                             types.mimeTypeForFile(path, QMimeDatabase::MatchExtension)})
        for (const char* runnable : runnableTypes)
            if (type.inherits(QString::fromLatin1(runnable)))
                return true;
    return false;
}

Task<bool> Opener::launch(QString argument)
{
    ProcessRun run;
    run.program = "xdg-open";
    run.arguments = {std::move(argument)};
    run.searchPath = searchPath_;
    run.environment = environment_;
    run.timeLimit = std::chrono::seconds{30};
    try {
        const auto result = co_await runner_.run(std::move(run));
        if (!result.status.succeeded())
            log.warning("xdg-open zakończył się kodem %1", result.status.code);
        // A failed exit status and a ProcessError both come out as false, so callers need not
        // catch the latter.
        co_return result.status.succeeded();
    } catch (const ProcessError& error) {
        log.error("nie ma czym otworzyć: %1", QString::fromUtf8(error.what()));
        co_return false;
    }
}

Task<bool> Opener::openLink(QUrl link)
{
    // A text without a scheme, such as "example.com/page", is refused as well, because no handler
    // could be chosen for it.
    if (!link.isValid() || link.scheme().isEmpty() || link.isLocalFile() || link.scheme() == u"file")
        co_return false;
    co_return co_await launch(link.toString(QUrl::FullyEncoded));
}

Task<bool> Opener::openFile(fs::path file)
{
    if (!file.is_absolute())
        co_return false;
    // Must come before launch, as xdg-open picks the handler itself and nothing here could stop it
    // afterwards.
    if (couldRun(file)) {
        log.notice("pliku, który mógłby się uruchomić, nie otwieram, tylko pokazuję");
        co_return co_await reveal(std::move(file));
    }
    co_return co_await launch(QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded));
}

Task<bool> Opener::reveal(fs::path file)
{
    if (!file.is_absolute())
        co_return false;
    const auto url = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded);
    auto bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{url} << QString();
        // The call is asynchronous, so the wait does not block the thread. An error reply counts
        // as not shown, and so does no reply within 5000 ms; either leads to the folder below.
        const bool shown = co_await suspend<bool>([&bus, &call](Completion<bool> done) {
            auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, 5000));
            QObject::connect(
                watcher.get(), &QDBusPendingCallWatcher::finished,
                [done = std::move(done)](QDBusPendingCallWatcher* finished) { done.succeed(!finished->isError()); });
            return watcher;
        });
        if (shown)
            co_return true;
    }
    // For "/home/a/run.sh" this opens "/home/a". Only the folder is handed over, so the file
    // itself never reaches a handler on this path.
    const auto folder = file.parent_path();
    co_return co_await launch(
        QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString(QUrl::FullyEncoded));
}

} // namespace plivok
