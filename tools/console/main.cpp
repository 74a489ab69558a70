/*
 * Runs the console model from the command line. The options give a link, a state directory and the
 * choice of key and keyring; from them the platform parts are built, then the model, then the
 * driver around it. One task starts the model, opens the link and feeds standard input to the
 * driver line by line, a command ending before the next line is read. The exit status is 0 after
 * the end of input, 1 when the task throws and 2 for a wrong command line.
 */
#include "base/Await.h"
#include "kit/console/Reruvu.h"
#include "platform/CurlHttpClient.h"
#include "platform/DesktopScreenLock.h"
#include "platform/FileKeychain.h"
#include "platform/KeychainSecretStore.h"
#include "platform/LogindSleep.h"
#include "platform/Power.h"
#include "platform/SecretServiceKeychain.h"
#include "platform/UserSession.h"
#include "tools/console/ConsoleDriver.h"
#include "tools/console/FdPrompt.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

using namespace plivok;

namespace {

int usage()
{
    std::fprintf(
        stderr,
        "usage: plivok-console --link LINK --state DIR [--secret-fd N] [--tpm TCTI] [--keyring yes]\n"
        "Runs the console model against the server of a console link, reads commands from standard\n"
        "input and writes every change of the model as a JSON line. Commands: key, retry, open, close [REASON],\n"
        "select SCREEN, period P, refresh, live, account QUERY REASON, name NAME, names LIST,\n"
        "reports STATE, filter [KIND], chain, send CARD-JSON, cosign ID, reject ID, signed ID, wait.\n"
        "The operator key's PIN or passphrase is read, a line a prompt, from file descriptor N.\n"
        "Without --tpm the key is kept in software. Secrets are kept in DIR, or with --keyring yes in the\n"
        "desktop's keyring on the session bus.\n");
    return 2;
}

// One line of standard input, read off the main thread; nothing at its end.
Task<std::optional<QString>> readLine()
{
    co_return co_await offThread([]() -> std::optional<QString> {
        std::string line;
        // A last line without a newline still counts: getline fails only when it could read
        // nothing.
        if (!std::getline(std::cin, line))
            return std::nullopt;
        return QString::fromStdString(line);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QString link;
    std::filesystem::path state;
    int secretFd = -1;
    std::optional<QByteArray> tpm;
    bool keyring = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // A flag in last place is refused before its name is looked at, since the known options
        // all take a value. That holds for --keyring too, where a word other than yes leaves the
        // keyring off.
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        if (flag == "--link")
            link = QString::fromLocal8Bit(value);
        else if (flag == "--state")
            state = value;
        else if (flag == "--secret-fd")
            secretFd = std::atoi(value);
        else if (flag == "--tpm")
            tpm = QByteArray(value);
        else if (flag == "--keyring")
            keyring = std::string_view(value) == "yes";
        else
            return usage();
    }
    if (link.isEmpty() || state.empty())
        return usage();

    SystemClock clock;
    CurlHttpClient http{clock};
    std::shared_ptr<Keychain> place;
    if (keyring)
        place = std::make_shared<SecretServiceKeychain>();
    else
        place = std::make_shared<FileKeychain>(state);
    KeychainSecretStore secrets{std::move(place), std::nullopt};
    QThreadPool keychain;
    // With one thread, jobs given to this pool run one after another.
    keychain.setMaxThreadCount(1);
    FdPrompt prompt{secretFd};
    DesktopScreenLock screen;
    LogindUserSession seat;
    Power power{std::make_unique<LogindSleep>()};
    Reruvu model({.clock = clock,
                  .http = http,
                  .secrets = secrets,
                  .keychain = keychain,
                  .klucz = Reruvu::Environment::Keys::of({secrets, prompt, tpm}),
                  .screen = &screen,
                  .power = &power,
                  .session = &seat,
                  .showWindow = {}});
    const auto print = [](const Json::Value& line) {
        const auto bytes = Json::dump(line);
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
        // Output to a pipe is buffered in blocks, so without the flush a program waiting for the
        // line would not see it yet.
        std::fflush(stdout);
    };
    ConsoleDriver driver(model, clock, print);

    // Declared last and so destroyed first, while the model and the driver its task refers to
    // still exist.
    Scope scope([](const std::exception_ptr&) { QCoreApplication::exit(1); });
    // The lambda captures nothing: the closure is gone after this statement, while a coroutine's
    // parameters live on in its frame.
    scope.spawn([](Reruvu& model, ConsoleDriver& driver, QString link) -> Task<void> {
        co_await model.start();
        if (!model.handleLink(link))
            throw std::invalid_argument("not a console link");
        // The link given is the operator's choice: it is taken as if confirmed.
        model.acceptProposedServer();
        // Goes through the driver like a typed command; the first line of input is read only once
        // it has ended.
        co_await driver.run(QStringLiteral("wait"));
        while (auto line = co_await readLine())
            co_await driver.run(*line);
        // The end of input closes the console as a typed close would, and status 0 is set only
        // after that has ended.
        co_await driver.run(QStringLiteral("close"));
        QCoreApplication::exit(0);
    }(model, driver, link));
    return application.exec();
}
